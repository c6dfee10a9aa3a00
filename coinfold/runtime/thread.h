// Threads that the run time covers: a fault in one becomes a failure on it,
// and a failure that leaves one unhandled is reported as the main
// procedure's is.
//
// Covered are the thread that runs start's main procedure, every
// runtime::thread, and any thread while it holds a thread_scope. The fault
// handlers are those start installs, so faults are mapped while start runs.
// A thread that is not covered (a plain std::thread, say) still has its
// faults mapped to failures, but it has no alternate stack of its own: a
// stack overflow there finds no stack to be reported on, and the process is
// killed by the fault's signal.
#pragma once

#include <functional>
#include <thread>
#include <type_traits>
#include <utility>

namespace coinfold::runtime {

// While it lives, the calling thread has its own alternate signal stack and
// its stack bounds are known to the fault handler. Made at the top of the
// thread's function; scopes nest (a helper may hold its own), and the
// thread stays covered until the outermost one ends.
class thread_scope {
 public:
  thread_scope() noexcept;
  ~thread_scope();
  thread_scope(const thread_scope&) = delete;
  thread_scope& operator=(const thread_scope&) = delete;
};

namespace detail {

// Runs body(context) under a thread_scope. A failure, or any other
// exception, that leaves body is reported on standard error in the same
// form as one that leaves the main procedure; the shutdown walk closes the
// files and the process ends with status 1. If another thread is already
// reporting its own, this one waits for that end instead.
void run_thread(void (*body)(void*), void* context);

}  // namespace detail

// A std::thread whose function runs covered: as std::thread, but an
// unhandled failure ends the process with the report and status 1 instead
// of std::terminate. A thread still joinable when destroyed terminates the
// program, as a std::thread does.
class thread {
 public:
  using id = std::thread::id;
  using native_handle_type = std::thread::native_handle_type;

  thread() noexcept = default;

  template <class F, class... Args>
  requires(!std::is_same_v<std::remove_cvref_t<F>, thread>) explicit thread(F&& f, Args&&... args)
      : thread_(
            [](std::decay_t<F> fn, std::decay_t<Args>... as) {
              auto call = [&] { std::invoke(std::move(fn), std::move(as)...); };
              detail::run_thread([](void* p) { (*static_cast<decltype(call)*>(p))(); }, &call);
            },
            std::forward<F>(f), std::forward<Args>(args)...) {}

  thread(thread&&) noexcept = default;
  thread& operator=(thread&&) noexcept = default;

  bool joinable() const noexcept { return thread_.joinable(); }
  id get_id() const noexcept { return thread_.get_id(); }
  native_handle_type native_handle() { return thread_.native_handle(); }
  void join() { thread_.join(); }
  void detach() { thread_.detach(); }
  void swap(thread& other) noexcept { thread_.swap(other.thread_); }
  static unsigned hardware_concurrency() noexcept { return std::thread::hardware_concurrency(); }

 private:
  std::thread thread_;
};

}  // namespace coinfold::runtime
