// Failures raised while memory is exhausted, under the real start-up; the
// first argument names the scenario. operator new fails on every call once
// the scenario has set refuse_new; with a limit on the address space
// (ulimit -v) malloc fails as well.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/startup.h>

namespace rt = coinfold::runtime;

namespace {
bool refuse_new = false;
}  // namespace

void* operator new(std::size_t size) {
  if (refuse_new) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

const char* scenario_name = "";

void say(const char* text) {
  if (write(1, text, std::char_traits<char>::length(text)) < 0) std::abort();
}

// Shows that the shutdown walk ran before the report.
struct closing_entry final : rt::finalizable {
  void finalize() override { say("files closed\n"); }
};
closing_entry closing;

void raise_unhandled() {
  refuse_new = true;
  rt::rcheck_12("coinfold", 14);
}

void handle_then_raise() {
  refuse_new = true;
  rt::on_others([] { rt::rcheck_12("coinfold", 14); },
                [](const rt::exception_occurrence&) { say("handled\n"); });
  rt::raise_exception(&rt::program_error, "raised with no memory left");
}

void allocate_unhandled() {
  refuse_new = true;
  std::printf("%p\n", static_cast<void*>(new int[4]));
}

// The library's own allocation is storage_error with its message: a handler
// takes it, and unhandled it is reported with the message.
void library_allocation() {
  refuse_new = true;
  rt::on_failure(
      &rt::storage_error, [] { rt::string_to_eid("NEVER_REGISTERED"); },
      [](const rt::exception_occurrence& x) {
        say("handled: ");
        if (write(1, x.msg, x.msg_length) < 0) std::abort();
        say("\n");
      });
  rt::string_to_eid("NEVER_REGISTERED");
}

// Takes every byte malloc can still give, then holds exception objects until
// a raise finds no memory for its own.
std::exception_ptr held[1 << 16];
void* volatile taken;  // kept, so that no allocation may be left out
void exhaust_memory() {
  refuse_new = true;
  for (std::size_t size = std::size_t{1} << 30; size >= 16; size /= 2)
    for (void* p = std::malloc(size); p; p = std::malloc(size)) taken = p;
  for (std::exception_ptr& h : held) {
    try {
      rt::rcheck_12("coinfold", 14);
    } catch (const rt::failure&) {
      h = std::current_exception();
    }
  }
  say("memory left\n");
}

// The plain program that runs out: it allocates until operator new throws
// std::bad_alloc, which nothing handles.
char* volatile last_block;
void allocate_until_bad_alloc() {
  for (;;) last_block = new char[4096];
}

// The address space in use at start, in KiB, from the kernel's account.
void address_space() {
  char status[4096] = {};
  const int fd = open("/proc/self/status", O_RDONLY);
  const ssize_t n = fd < 0 ? -1 : read(fd, status, sizeof status - 1);
  if (n <= 0) std::abort();
  const char* line = std::strstr(status, "VmSize:");
  if (!line) std::abort();
  std::printf("%ld\n", std::strtol(line + 7, nullptr, 10));
}

struct scenario_entry {
  std::string_view name;
  void (*run)();
};

constexpr scenario_entry scenarios[] = {
    {"raise_unhandled", raise_unhandled},
    {"handle_then_raise", handle_then_raise},
    {"allocate_unhandled", allocate_unhandled},
    {"exhaust_memory", exhaust_memory},
    {"address_space", address_space},
    {"allocate_until_bad_alloc", allocate_until_bad_alloc},
    {"library_allocation", library_allocation},
};

void scenario() {
  rt::global_final_list = rt::attach_to_final_list(rt::global_final_list, &closing, 1);
  for (const scenario_entry& s : scenarios)
    if (s.name == scenario_name) return s.run();
  say("unknown scenario\n");
  rt::set_exit_status(2);
}

}  // namespace

int main(int argc, char** argv, char** envp) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  if (argc > 1) scenario_name = argv[1];
  return rt::start(argc, argv, envp, scenario);
}
