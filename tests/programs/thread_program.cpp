// Threads under the real start-up; the first argument names the scenario.
// The faults are real: the compiler cannot see that the pointer is null or
// the recursion endless.
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/shutdown.h>
#include <coinfold/runtime/startup.h>
#include <coinfold/runtime/thread.h>
#include <coinfold/text_io/text_io.h>

namespace rt = coinfold::runtime;
namespace tio = coinfold::text_io;

namespace {

// A member 16 bytes into a structure at a null address: the same page as a
// null read, which the undefined-behaviour sanitizer would stop first.
volatile std::uintptr_t null_member = 16;
volatile int sink;
volatile int recursion_end = -1;

std::string argument(int n) {
  std::string s(static_cast<std::size_t>(rt::len_arg(n)), '\0');
  rt::fill_arg(s.data(), n);
  return s;
}

[[gnu::noinline]] int recurse(int depth) {
  volatile long frame[32];
  frame[0] = depth;
  if (depth == recursion_end) return 0;
  return recurse(depth + 1) + static_cast<int>(frame[0]);
}

void overflow_stack() {
  sink = recurse(0);
}

void read_null() {
  sink = *reinterpret_cast<const volatile int*>(null_member);
}

// Eight threads write lines to standard output at once: by put_line, by a
// put of a string that carries its own line end, and blank lines by
// new_line. Then the line counter must have seen each put_line and
// new_line.
constexpr int line_threads = 8;
constexpr int lines_each = 600;

void lines() {
  std::vector<rt::thread> threads;
  for (int t = 0; t < line_threads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < lines_each; ++i) {
        const std::string text = "thread " + std::to_string(t) + " line " + std::to_string(i);
        if (i % 3 == 0)
          tio::put_line(text);
        else if (i % 3 == 1)
          tio::put_line(tio::standard_output(), text);
        else
          tio::put(tio::standard_output(), text + "\n");
        if (i % 100 == 99) tio::new_line(tio::standard_output(), 2);
      }
    });
  }
  for (rt::thread& t : threads) t.join();
  const int line = tio::line(tio::standard_output());
  tio::put_line("line " + std::to_string(line));
}

void report(const rt::exception_occurrence& x) {
  tio::put_line(std::string("caught ") + std::string(rt::exception_name(x)) + " : " +
                std::string(rt::exception_message(x)));
}

// A stack overflow and a null read on a worker become failures handled
// there, twice each; the program goes on.
void worker_faults() {
  rt::thread worker([] {
    rt::on_failure(&rt::storage_error, overflow_stack, report);
    rt::on_failure(&rt::storage_error, overflow_stack, report);
    rt::on_failure(&rt::program_error, read_null, report);
    rt::on_failure(&rt::program_error, read_null, report);
    tio::put_line("worker went on");
  });
  worker.join();
  tio::put_line("main went on");
}

// The main thread leaves a line of standard output and of its own file
// unfinished, then waits for a worker whose failure nobody handles.
void unhandled_in(void (*failing)()) {
  tio::file_type file = nullptr;
  tio::create(file, tio::out_file, argument(2));
  tio::put(file, "main's file");
  tio::put("main's line");
  rt::thread worker(failing);
  worker.join();
  tio::put_line("not reached");
}

void worker_unhandled() {
  unhandled_in([] { rt::rcheck_12("thread_program", 42); });
}

void worker_overflow_unhandled() {
  unhandled_in(overflow_stack);
}

// A plain std::thread is not covered, but a failure that leaves it is still
// reported while start runs.
void plain_thread_unhandled() {
  tio::put("main's line");
  std::thread worker([] { rt::raise_exception(&rt::program_error, "plain thread"); });
  worker.join();
}

// A faulting thread covered by a thread_scope of its own.
void scoped_thread_overflow() {
  std::thread worker([] {
    rt::thread_scope scope;
    rt::on_failure(&rt::storage_error, overflow_stack, report);
  });
  worker.join();
  tio::put_line("main went on");
}

// Each level holds a short string and 512 bytes of the heap, so the stack
// runs out in the allocator as often as in these frames. After a thread
// has run, the allocator takes its locks.
[[gnu::noinline]] int recurse_allocating(int depth) {
  const std::string name = "level";
  const std::unique_ptr<char[]> block(new char[512]);
  block[0] = static_cast<char>(depth);
  if (depth == recursion_end) return 0;
  return recurse_allocating(depth + 1) + block[0] + static_cast<int>(name.size());
}

void allocating_overflow() {
  std::thread([] {}).join();
  sink = recurse_allocating(0);
}

void allocating_overflow_in_thread() {
  rt::thread worker([] { sink = recurse_allocating(0); });
  worker.join();
}

// Each level takes a block too large for the allocator's per-thread cache
// and gives it back, so every call goes to the allocator's shared heap, under
// its lock once a thread has run. The allocator needs more of the stack than
// one of these frames, so the stack runs out inside it, every time.
void* (*volatile allocate)(std::size_t) = std::malloc;
void (*volatile release)(void*) = std::free;
constexpr std::size_t shared_heap_size = 4000;

// Called through a pointer, the recursion cannot be made a loop.
extern int (*volatile next_level)(int);

int recurse_in_allocator(int depth) {
  release(allocate(shared_heap_size));
  if (depth == recursion_end) return 0;
  return next_level(depth + 1) + 1;
}

int (*volatile next_level)(int) = recurse_in_allocator;

void overflow_in_allocator() {
  sink = recurse_in_allocator(0);
}

// The handled overflow, then the shared heap again: the allocator's lock
// would be waited for here if the fault had left it held.
void handled_in_allocator() {
  rt::on_others(overflow_in_allocator, report);
  release(allocate(shared_heap_size));
  tio::put_line("went on");
}

void handled_in_allocator_main() {
  handled_in_allocator();
}

void handled_in_allocator_after_thread() {
  std::thread([] {}).join();
  handled_in_allocator();
}

// The trace is written; the global action, the program's own code, is not
// called.
void handled_in_allocator_traced() {
  rt::exception_trace = rt::exception_trace_kind::unhandled_raise;
  rt::global_action = [](const rt::exception_occurrence&) { tio::put_line("global action"); };
  handled_in_allocator_after_thread();
}

// Unhandled, with a file of this thread open.
void unhandled_in_allocator() {
  std::thread([] {}).join();
  tio::file_type file = nullptr;
  tio::create(file, tio::out_file, argument(2));
  tio::put(file, "main's file");
  tio::put("main's line");
  overflow_in_allocator();
}

void handled_in_allocator_in_thread() {
  rt::thread worker(handled_in_allocator);
  worker.join();
  tio::put_line("main went on");
}

// A helper that holds a scope of its own and returns leaves the worker
// covered by the scope of its runtime::thread, and a plain thread by its
// outer scope.
void covered_helper() {
  rt::thread_scope scope;
}

void nested_scopes() {
  rt::thread worker([] {
    covered_helper();
    rt::on_failure(&rt::storage_error, overflow_stack, report);
  });
  worker.join();
  std::thread plain([] {
    rt::thread_scope scope;
    covered_helper();
    covered_helper();
    rt::on_failure(&rt::storage_error, overflow_stack, report);
  });
  plain.join();
  tio::put_line("main went on");
}

// A page that can be neither read nor written, below another such page:
// an access there is an access violation.
char* inaccessible_page() {
  void* p = mmap(nullptr, 2 * 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) std::abort();
  return static_cast<char*>(p);
}

// Each fault comes in the library's own code while it holds one of its
// locks: the registry's lookup of a name under the program lock, and a put
// under the stream lock of a standard file (a line length set makes the put
// read the text itself, character by character; a put of the whole text
// copies it in the C library, where a fault is not resumable). Neither has
// changed anything when it faults.
void fault_in_registry() {
  sink = rt::string_to_eid(std::string_view(inaccessible_page(), 8)) != nullptr;
}

void fault_under_stream_lock(tio::file_type file) {
  tio::set_line_length(file, 1000);
  rt::on_others([file] { tio::put(file, std::string_view(inaccessible_page(), 8)); }, report);
  tio::set_line_length(file, 0);
}

struct lock_fault {
  std::string_view lock;
  void (*fault)();
};

// Under g++ the plain catch takes the fault; under clang, which gives the
// faulting frame no exception region, the handler around it does.
void caught_plainly() {
  try {
    fault_in_registry();
  } catch (const rt::failure& f) {
    tio::put_line(std::string("plain catch: ") + f.what());
  }
}

constexpr lock_fault lock_faults[] = {
    {"registry", [] { rt::on_others(fault_in_registry, report); }},
    {"registry_plain_catch", [] { rt::on_others(caught_plainly, report); }},
    {"standard_output", [] { fault_under_stream_lock(tio::standard_output()); }},
    {"standard_error", [] { fault_under_stream_lock(tio::standard_error()); }},
};

struct does_nothing final : rt::finalizable {
  void finalize() override {}
};

// Every operation that takes one of the library's locks.
void take_every_lock(const std::string& path) {
  tio::put_line(std::string("found ") +
                std::string(rt::exception_name(rt::string_to_eid("LOCKS.FREE"))));
  does_nothing entry;
  { const rt::shutdown_registration registration(entry); }
  tio::file_type file = nullptr;
  tio::create(file, tio::out_file, path);
  tio::put_line(file, "file");
  tio::close(file);
  tio::put_line(tio::standard_output(),
                "standard output at line " + std::to_string(tio::line(tio::standard_output())));
  tio::put_line(tio::standard_error(), "standard error");
}

// A fault under the lock named by the second argument, on the thread named
// by the third; then the other thread takes every lock.
void lock_fault_then_every_lock() {
  const std::string lock = argument(2);
  const std::string where = argument(3);
  const std::string path = argument(4);
  for (const lock_fault& f : lock_faults) {
    if (f.lock != lock) continue;
    if (where == "main") {
      f.fault();
      rt::thread other([&] { take_every_lock(path); });
      other.join();
    } else {
      rt::thread faulting(f.fault);
      faulting.join();
      take_every_lock(path);
    }
    tio::put_line("went on");
    return;
  }
}

struct scenario_entry {
  std::string_view name;
  void (*run)();
};

constexpr scenario_entry scenarios[] = {
    {"lines", lines},
    {"worker_faults", worker_faults},
    {"worker_unhandled", worker_unhandled},
    {"worker_overflow_unhandled", worker_overflow_unhandled},
    {"plain_thread_unhandled", plain_thread_unhandled},
    {"scoped_thread_overflow", scoped_thread_overflow},
    {"nested_scopes", nested_scopes},
    {"allocating_overflow", allocating_overflow},
    {"allocating_overflow_in_thread", allocating_overflow_in_thread},
    {"handled_in_allocator_main", handled_in_allocator_main},
    {"lock_fault", lock_fault_then_every_lock},
    {"handled_in_allocator_after_thread", handled_in_allocator_after_thread},
    {"handled_in_allocator_traced", handled_in_allocator_traced},
    {"handled_in_allocator_in_thread", handled_in_allocator_in_thread},
    {"unhandled_in_allocator", unhandled_in_allocator},
};

void scenario() {
  const std::string name = rt::arg_count() > 1 ? argument(1) : std::string();
  for (const scenario_entry& s : scenarios)
    if (s.name == name) return s.run();
  std::fputs("unknown scenario\n", stderr);
  rt::set_exit_status(2);
}

}  // namespace

int main(int argc, char** argv, char** envp) {
  return rt::start(argc, argv, envp, scenario);
}
