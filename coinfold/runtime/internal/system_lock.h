// The run time's one program-wide lock, recursive. It is taken around the
// registry's walks and insertions, every change of the open-file chain and of
// the temporary-file list, and the shutdown walk; a failure leaves through
// task_lock's destructor, so it never leaves the lock held.
#pragma once

#include <coinfold/runtime/platform/threads.h>

namespace coinfold::runtime {

inline void lock_task() noexcept {
  platform::lock_program();
}
inline void unlock_task() noexcept {
  platform::unlock_program();
}

class task_lock {
 public:
  task_lock() noexcept { lock_task(); }
  ~task_lock() { unlock_task(); }
  task_lock(const task_lock&) = delete;
  task_lock& operator=(const task_lock&) = delete;
};

}  // namespace coinfold::runtime
