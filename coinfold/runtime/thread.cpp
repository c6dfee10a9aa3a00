#include <coinfold/runtime/thread.h>

#include <cxxabi.h>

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

void detail::run_thread(void (*body)(void*), void* context) {
  thread_scope scope;
  try {
    auto call = [body, context] { body(context); };
    detail::call_opaque(call);
  } catch (abi::__forced_unwind&) {
    // A cancelled or exiting thread unwinds on.
    throw;
  } catch (...) {
    report_unhandled();
  }
}

}  // namespace coinfold::runtime
