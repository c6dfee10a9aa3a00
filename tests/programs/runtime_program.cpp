// Scenarios run under the real start-up; the first argument names one.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/internal/float_control.h>
#include <coinfold/runtime/io_exceptions.h>
#include <coinfold/runtime/last_chance.h>
#include <coinfold/runtime/startup.h>

namespace rt = coinfold::runtime;

namespace {

// The string is sized from len_arg before the copy, because fill_arg writes that many bytes and
// adds no terminator.
std::string argument(int n) {
  std::string a(static_cast<std::size_t>(rt::len_arg(n)), '\0');
  rt::fill_arg(a.data(), n);
  return a;
}

// Its text appears only if its destructor runs, so in the cleanup scenario it shows that the raise
// unwound the stack past the guard.
struct says_on_exit {
  const char* text;
  ~says_on_exit() { std::fputs(text, stdout); }
};

// Keeps the two pointers as given, so the id and the message must outlive the entry; the objects
// below pass static ids and literals.
struct failing_entry final : rt::finalizable {
  failing_entry(rt::exception_id e, const char* m) : id(e), message(m) {}
  rt::exception_id id;
  const char* message;
  void finalize() override { rt::raise_exception(id, message); }
};

struct noting_entry final : rt::finalizable {
  explicit noting_entry(const char* t) : text(t) {}
  const char* text;
  void finalize() override { std::fputs(text, stdout); }
};

struct throwing_entry final : rt::finalizable {
  void finalize() override { throw std::bad_alloc(); }
};

// A failure may not leave it: the compiler ends the process through
// std::terminate, which still reports it.
void no_failure_expected() noexcept {
  rt::rcheck_12("coinfold", 14);
}

// Each raises out of a noexcept function: the exception ends in
// std::terminate, in the middle of the shutdown walk or of the exit
// processing.
void boom() noexcept {
  rt::raise_exception(&rt::constraint_error, "boom");
}
// Throws from a frame of its own that allows it, so the exception meets the noexcept boundary one
// level up, in not_a_failure.
[[noreturn, gnu::noinline]] void throw_other() {
  throw std::runtime_error("not a failure");
}
void not_a_failure() noexcept {
  throw_other();
}
void at_exit() {
  boom();
}

// Since C++17 noexcept is part of the pointer's type, so a function that may let an exception out
// cannot be stored here.
struct noexcept_entry final : rt::finalizable {
  explicit noexcept_entry(void (*f)() noexcept) : call(f) {}
  void (*call)() noexcept;
  void finalize() override { call(); }
};

// The entries have static storage because attach links their addresses into a list that is still
// used after scenario has returned.
throwing_entry throwing;
noexcept_entry raising_boom{boom};
noexcept_entry raising_other{not_a_failure};
failing_entry failing_first{&rt::use_error, ""};
failing_entry failing_second{&rt::data_error, "second"};
noting_entry noted_old{"old entry finalized\n"};
noting_entry noted_new{"new entry finalized\n"};

// Raises from depth + 1 nested frames: 2 calls 1, which calls 0, which raises, three frames in
// all. A negative depth returns without raising.
[[gnu::noinline]] void raise_deep(int depth) {
  // Read again after the recursive call, so that call is not in tail position and each level keeps
  // its own frame.
  volatile int keep = depth;
  if (depth < 0) return;
  if (depth == 0) rt::rcheck_12("coinfold", 14);
  raise_deep(depth - 1);
  (void)keep;
}

// The result must be stored back, since the next attach builds on it.
void attach(rt::finalizable& e) {
  rt::global_final_list = rt::attach_to_final_list(rt::global_final_list, &e, 1);
}

// The tests are independent, not an else chain: a scenario that neither raises nor throws falls
// through the rest and returns normally, as does an unknown name. Those that only attach entries
// leave the failure to the shutdown walk.
void scenario() {
  // Unbuffered, because a process ended through std::terminate need not flush what stdio still
  // holds.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  const std::string s = rt::arg_count() > 1 ? argument(1) : "";
  if (s == "rcheck_12") rt::rcheck_12("coinfold", 14);
  if (s == "empty_message") rt::raise_exception(&rt::program_error, "");
  if (s == "data_error") rt::raise_exception(&rt::data_error, "a-tigeau:59");
  if (s == "carriage_return") rt::raise_exception(&rt::constraint_error, "a\rb\nc\r");
  if (s == "long_message") rt::raise_exception(&rt::constraint_error, std::string(300, 'm'));
  if (s == "abort_signal") rt::raise_exception(&rt::_abort_signal, "ignored");
  if (s == "bad_alloc") throw std::bad_alloc();
  if (s == "std_exception") throw std::runtime_error("not a failure");
  // An int is no std::exception, so a handler for that type does not take it.
  if (s == "foreign") throw 42;
  if (s == "std_handler") {
    try {
      rt::rcheck_12("coinfold", 14);
    } catch (const std::exception& e) {
      std::printf("%s\n", e.what());
    }
  }
  if (s == "std_handler_rethrows") {
    try {
      rt::raise_exception(&rt::data_error, "a-tigeau:59");
    } catch (const std::exception&) {
      // The bare throw passes on the same object; throwing a copy of the caught reference would
      // cut it down to std::exception.
      throw;
    }
  }
  if (s == "exit_status_7") rt::set_exit_status(7);
  if (s == "cleanup") {
    says_on_exit guard{"cleanup ran\n"};
    rt::rcheck_12("coinfold", 14);
  }
  if (s == "traceback") {
    rt::gl_exception_tracebacks = 1;
    // Printed first, because raise_deep does not return for a depth of zero or more.
    std::printf("%p\n", reinterpret_cast<void*>(&raise_deep));
    raise_deep(std::atoi(argument(2).c_str()));
  }
  if (s == "trace_unhandled") {
    rt::exception_trace = rt::exception_trace_kind::unhandled_raise;
    rt::rcheck_12("coinfold", 14);
  }
  if (s == "trace_every") {
    rt::exception_trace = rt::exception_trace_kind::every_raise;
    // A handled raise and then an unhandled one, both made with the same trace setting.
    rt::on_failure(
        &rt::data_error, [] { rt::raise_exception(&rt::data_error, "handled"); },
        [](const rt::exception_occurrence&) { std::fputs("handled\n", stdout); });
    rt::rcheck_04("unhandled", 1);
  }
  // The failing entry sits between the two notes, so one of them lies beyond the failure whichever
  // way the list is walked.
  if (s == "final_failure_empty") {
    attach(noted_old);
    attach(failing_first);
    attach(noted_new);
  }
  if (s == "final_failure_message") {
    attach(failing_first);
    attach(failing_second);
  }
  // The same two entries as above, attached the other way round, so the empty message and "second"
  // swap places in the walk.
  if (s == "final_failure_empty_first") {
    attach(failing_second);
    attach(failing_first);
  }
  if (s == "noexcept_failure") no_failure_expected();
  // The width of 6 counts the 0x, so 0x37f prints as 0x037f.
  if (s == "float_control") std::printf("%#06x\n", rt::float_control());
  if (s == "final_foreign") {
    attach(noted_old);
    attach(throwing);
  }
  // The ending of the name picks the variant: "other" attaches the entry that throws a
  // std::runtime_error, any other ending the one that raises boom. "reporting" also raises here,
  // so the walk fails while a first failure is already pending.
  if (s.starts_with("noexcept_final")) {
    attach(noted_old);
    attach(s.ends_with("other") ? raising_other : raising_boom);
    attach(noted_new);
    if (s.ends_with("reporting")) rt::raise_exception(&rt::constraint_error, "original");
  }
  if (s == "raise_at_exit") {
    std::atexit(at_exit);
    rt::rcheck_12("coinfold", 14);
  }
  // The entry is attached once, so the number of times its line appears shows whether a second
  // call finalises it again.
  if (s == "moxfinal_twice") {
    attach(noted_old);
    rt::moxfinal();
    rt::moxfinal();
  }
  if (s == "args") {
    for (int n = 0; n < rt::arg_count(); ++n) std::printf("[%s]", argument(n).c_str());
    std::printf("\n");
  }
  if (s == "fill_exactly") {
    // Each copy writes its length in bytes and nothing after them.
    for (int n = 0; n < rt::arg_count(); ++n) {
      // One byte longer than the argument and filled with '#': for "abc" the buffer has 4 bytes
      // and "3#" is printed if the last one was left alone.
      std::vector<char> b(static_cast<std::size_t>(rt::len_arg(n)) + 1, '#');
      rt::fill_arg(b.data(), n);
      std::printf("%d%c", rt::len_arg(n), b.back());
    }
    std::vector<char> e(static_cast<std::size_t>(rt::len_env(0)) + 1, '#');
    rt::fill_env(e.data(), 0);
    std::printf(" %c %d\n", e.back(), rt::env_count() > 0);
  }
  // Arguments are numbered from 0, so the count itself is the first number past the end.
  if (s == "arg_out_of_range") (void)rt::len_arg(rt::arg_count());
  if (s == "env_out_of_range") {
    std::vector<char> b(16);
    rt::fill_env(b.data(), -1);
  }
  // The difference is 1 when env_count follows the live environment, but 0 if the variable was set
  // beforehand, as setenv then replaces its value. The text printed is that of the last entry,
  // wherever the new one was put.
  if (s == "env_added") {
    int before = rt::env_count();
    setenv("COINFOLD_ADDED", "yes", 1);
    int after = rt::env_count();
    std::string last(static_cast<std::size_t>(rt::len_env(after - 1)), '\0');
    rt::fill_env(last.data(), after - 1);
    std::printf("%d %s\n", after - before, last.c_str());
  }
}

}  // namespace

int main(int argc, char** argv, char** envp) {
  return rt::start(argc, argv, envp, scenario);
}
