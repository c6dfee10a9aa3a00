// The run time's one global lock. The process has one thread, so taking it
// does nothing; the file layer still brackets its chain updates with it.
#pragma once

namespace coinfold::runtime {

inline void lock_task() noexcept {}
inline void unlock_task() noexcept {}

class task_lock {
 public:
  task_lock() noexcept { lock_task(); }
  ~task_lock() { unlock_task(); }
  task_lock(const task_lock&) = delete;
  task_lock& operator=(const task_lock&) = delete;
};

}  // namespace coinfold::runtime
