// A main procedure with state, run by start as a lambda with captures; the
// first argument names a scenario. Also shutdown entries registered by
// name and by a registration object.
#include <cstdio>
#include <string>

#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/startup.h>

namespace rt = coinfold::runtime;

namespace {

struct noting_entry final : rt::finalizable {
  explicit noting_entry(const char* t) : text(t) {}
  const char* text;
  void finalize() override { std::fputs(text, stdout); }
};

noting_entry first{"first registered\n"};
noting_entry second{"second registered\n"};
noting_entry scoped{"scoped registration\n"};
noting_entry gone{"gone before shutdown\n"};

std::string argument(int n) {
  std::string a(static_cast<std::size_t>(rt::len_arg(n)), '\0');
  rt::fill_arg(a.data(), n);
  return a;
}

// Reaches for memory it does not own where the compiler sees no way for a
// failure to leave: only the fault handlers around can report it.
[[gnu::noinline]] int read_null(volatile int* p) {
  return *p;
}

}  // namespace

int main(int argc, char** argv, char** envp) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  int calls = 0;
  std::string seen;
  // Lives across start: its entry is finalised by the shutdown.
  rt::shutdown_registration registration(scoped);
  auto main_procedure = [&calls, &seen, argc] {
    ++calls;
    const std::string s = rt::arg_count() > 1 ? argument(1) : "";
    seen = s;
    if (s == "state") std::printf("argc %d, call %d\n", argc, calls);
    if (s == "status") rt::set_exit_status(40 + argc);
    if (s == "raise") rt::raise_exception(&rt::constraint_error, "from the lambda");
    if (s == "handled") {
      rt::on_failure(
          &rt::program_error, [] { (void)read_null(nullptr); },
          [&seen](const rt::exception_occurrence& x) {
            seen += " handled ";
            seen += rt::exception_message(x);
          });
    }
    if (s == "shutdown_order") {
      rt::register_for_shutdown(first);
      rt::register_for_shutdown(second, rt::final_link::double_link);
      rt::shutdown_registration temporary(gone);
    }
  };
  const int status = rt::start(argc, argv, envp, main_procedure);
  // start returned: the state the lambda left is the caller's.
  std::printf("after start: calls %d, seen [%s], status %d\n", calls, seen.c_str(), status);
  return status;
}
