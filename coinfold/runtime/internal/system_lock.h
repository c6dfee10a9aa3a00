// The run time's one program-wide lock, recursive, and the chain of the
// library's locks that each thread holds.
//
// The program lock is taken around the registry's walks and insertions,
// every change of the open-file chain and of the temporary-file list, and
// the shutdown walk. The standard files' stream locks are the text layer's.
// Every such lock is held through a held_lock, which is on its thread's
// chain while it lives. A failure that unwinds gives the lock back through
// the holder's destructor. A fault may pass over a holding frame without
// its clean-up (one the compiler took for code that cannot throw) or end at
// a handler's landing without unwinding at all, so a fault gives back,
// before it is raised, every lock taken after the innermost landing that
// takes it was set (landing.h, release_locks_passed_by); a jump to a
// landing does the same. No failure leaves a library lock held.
#pragma once

#include <coinfold/runtime/platform/threads.h>

namespace coinfold::runtime {

class held_lock;

namespace detail {
// The calling thread's innermost held lock, or null.
extern constinit thread_local held_lock* innermost_held;
}  // namespace detail

// One lock held by the frame that owns this object (as a member or a base).
// hold() links it in once the lock is taken; let_go(), which its owner's
// destructor calls, unlinks it and lets the lock go, unless a failure's way
// to a landing has done so already. release is what lets the lock go.
class held_lock {
 public:
  using release_function = void (*)(held_lock&) noexcept;

  explicit held_lock(release_function release) noexcept : release_(release) {}
  held_lock(const held_lock&) = delete;
  held_lock& operator=(const held_lock&) = delete;

  // Called with the lock just taken.
  void hold() noexcept;
  // The lock is the innermost on the chain then, or no longer on it. Like
  // hold(), a barrier for the compiler: no access of the code under the
  // lock, which may fault, moves to where the lock is held but not linked.
  void let_go() noexcept {
    asm volatile("" ::: "memory");
    if (!linked_) return;
    linked_ = false;
    detail::innermost_held = outer_;
    release_(*this);
  }

  // Lets go, innermost first, every lock the calling thread took after mark
  // was its innermost (null: every lock it holds).
  static void release_to(held_lock* mark) noexcept {
    while (detail::innermost_held && detail::innermost_held != mark) {
      held_lock& h = *detail::innermost_held;
      detail::innermost_held = h.outer_;
      h.linked_ = false;
      h.release_(h);
    }
  }

 private:
  release_function release_;
  held_lock* outer_ = nullptr;
  bool linked_ = false;
};

inline void lock_task() noexcept {
  platform::lock_program();
}
inline void unlock_task() noexcept {
  platform::unlock_program();
}

class task_lock {
 public:
  task_lock() noexcept {
    lock_task();
    held_.hold();
  }
  ~task_lock() { held_.let_go(); }
  task_lock(const task_lock&) = delete;
  task_lock& operator=(const task_lock&) = delete;

 private:
  held_lock held_{[](held_lock&) noexcept { unlock_task(); }};
};

}  // namespace coinfold::runtime
