#include <coinfold/runtime/thread.h>

#include <exception>

#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/internal/landing.h>
#include <coinfold/runtime/last_chance.h>
#include <coinfold/runtime/platform/faults.h>

namespace coinfold::runtime {

namespace {

// As at the main procedure's end: a failure is the current occurrence
// already; any other exception is given an identity first.
[[noreturn]] void report_unhandled() noexcept {
  detail::set_current_from_exception();
  notify_unhandled_exception();
  unhandled_exception_terminate();
}

}  // namespace

namespace {
// The scopes the calling thread holds now; only the outermost gives the
// alternate stack back.
constinit thread_local int scope_depth = 0;
}  // namespace

// The installing thread keeps what it has; any other gets its own, and
// gives it back when its outermost scope ends. Without an alternate stack
// the thread is as a thread that is not covered.
thread_scope::thread_scope() noexcept {
  if (scope_depth++ == 0) platform::prepare_thread();
}

thread_scope::~thread_scope() {
  if (--scope_depth == 0) platform::release_thread();
}

// A thread that pthread_exit ends or a cancellation reaches unwinds by a forced unwind, which
// must pass through to the thread's start. libstdc++ lets a catch-all see it but holds no C++
// exception for it (the current exception is null), and a rethrow carries the unwind on.
// libc++abi lets a catch-all see it too but cannot rethrow it, so there the handler takes
// what derives from std::exception (every failure does) and leaves any other type to the C++
// run time, which finds no handler and calls std::terminate: start's terminate handler reports
// it, without the clean-up of the frames in between.
void detail::run_thread(void (*body)(void*), void* context) {
  thread_scope scope;
  try {
    auto call = [body, context] { body(context); };
    detail::call_opaque(call);
#if defined(__GLIBCXX__)
  } catch (...) {
    if (!std::current_exception()) throw;
    report_unhandled();
  }
#else
  } catch (const std::exception&) {
    report_unhandled();
  }
#endif
}

}  // namespace coinfold::runtime
