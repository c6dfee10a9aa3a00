#include <coinfold/runtime/startup.h>

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/internal/exception_table.h>
#include <coinfold/runtime/internal/fault_map.h>
#include <coinfold/runtime/internal/landing.h>
#include <coinfold/runtime/io_exceptions.h>
#include <coinfold/runtime/last_chance.h>
#include <coinfold/runtime/platform/faults.h>
#include <coinfold/runtime/platform/process.h>
#include <coinfold/runtime/platform/threads.h>

namespace coinfold::runtime {

namespace {

int saved_argc = 0;
char** saved_argv = nullptr;
char** saved_envp = nullptr;
int handler_installed = 0;
bool units_initialized = false;

using unit_initialization = void (*)();
constinit unit_initialization unit_initializations[static_cast<int>(library_units::count)] = {};

// A fault that is not resumable: reported where it happened.
COINFOLD_IN_PLACE void report_in_place() noexcept {
  unhandled_fault_terminate_in_place();
}

// The standard descriptors were reserved before the program's static
// initializers ran (platform/process.h).
void initialize() {
  platform::init_float();
  detail::report_in_place = report_in_place;
  install_SEH_handler();
}

void install_handler() {
  handler_installed = 1;
}

int env_table_count() noexcept {
  int n = 0;
  for (char** e = platform::environment(); e && *e; ++e) ++n;
  return n;
}

const char* checked_arg(int n) {
  if (n < 0 || n >= saved_argc) rcheck_05("startup", __LINE__);
  return saved_argv[n];
}

const char* checked_env(int n) {
  if (n < 0 || n >= env_table_count()) rcheck_05("startup", __LINE__);
  return platform::environment()[n];
}

[[noreturn]] void unhandled() {
  detail::set_current_from_exception();
  notify_unhandled_exception();
  unhandled_exception_terminate();
}

// The identity of the failure being handled, or null for another exception.
exception_id failure_being_handled() noexcept {
  try {
    throw;
  } catch (const failure& f) {
    return f.id();
  } catch (...) {
    return nullptr;
  }
}

// Whether an exception object of a common size could still be allocated.
bool memory_left() noexcept {
  void* probe = std::malloc(256);
  // Seen through, the pair is dropped and the answer taken for true.
  asm volatile("" : "+r"(probe)::"memory");
  const bool allocated = probe != nullptr;
  std::free(probe);
  return allocated;
}

// A failure that the unwinder could not carry on (a fault in a function the
// compiler takes for one that cannot throw, a failure leaving a noexcept
// function) ends here, without the clean-up of the frames in between. A
// handler around that takes it is still reached; otherwise the failure is
// reported with the files closed. A raise that found no memory for its
// exception object is reported as storage_error.
[[noreturn]] void terminate_with_report() {
  if (std::current_exception()) {
    const exception_id id = failure_being_handled();
    if (detail::landing* l = detail::landing_for(id)) {
      // Another exception is given its identity while it is still at hand.
      if (!id) detail::set_current_from_exception();
      // The unwinder took the exception as caught before calling terminate.
      abi::__cxa_end_catch();
      detail::jump_to(*l);
    }
    unhandled();
  }
  // With no exception at hand, the likely cause is a throw whose exception
  // object found no memory, the run time's own raise or any other (operator
  // new's std::bad_alloc above all, once the C++ run time's emergency
  // reserve could not be had at start-up). Memory that cannot be had now
  // tells such a throw apart from a plain call of std::terminate, which
  // aborts as it always does.
  if (detail::awaiting_exception_object || !memory_left()) {
    detail::awaiting_exception_object = false;
    set_current_occurrence(&storage_error, {});
    notify_unhandled_exception();
    unhandled_exception_terminate();
  }
  std::abort();
}

}  // namespace

int start(int argc, char** argv, char** envp, void (*main_procedure)()) {
  return start(
      argc, argv, envp, [](void* p) { (*static_cast<void (**)()>(p))(); }, &main_procedure);
}

int start(int argc, char** argv, char** envp, void (*main_procedure)(void*), void* context) {
  saved_argc = argc;
  saved_argv = argv;
  saved_envp = envp;
  initialize();
  std::terminate_handler previous = std::set_terminate(terminate_with_report);
  try {
    moxinit();
    auto main_call = [main_procedure, context] { main_procedure(context); };
    detail::call_opaque(main_call);
    moxfinal();
  } catch (...) {
    // The unwinder finds this handler in its search, so the frames between the raise and here
    // have run their clean-up by now: a raise trace of an unhandled failure comes after the
    // output of those clean-ups, not before it.
    unhandled();
  }
  // A thread that is reporting its unhandled failure ends the process.
  platform::claim_process_end();
  remove_SEH_handler();
  std::set_terminate(previous);
  return exit_status();
}

void moxinit() {
  if (handler_installed == 0) install_handler();
  if (units_initialized) return;
  units_initialized = true;
  initialize_exception_table();
  initialize_io_exceptions();
  detail::arm_shutdown();
  for (auto initialize_units : unit_initializations)
    if (initialize_units) initialize_units();
}

void register_unit_initialization(library_units library, void (*initialize_units)()) noexcept {
  unit_initializations[static_cast<int>(library)] = initialize_units;
}

int arg_count() noexcept {
  return saved_argc;
}

int len_arg(int n) {
  return static_cast<int>(std::strlen(checked_arg(n)));
}

void fill_arg(char* buffer, int n) {
  const char* a = checked_arg(n);
  std::memcpy(buffer, a, std::strlen(a));
}

int env_count() noexcept {
  return env_table_count();
}

int len_env(int n) {
  return static_cast<int>(std::strlen(checked_env(n)));
}

void fill_env(char* buffer, int n) {
  const char* e = checked_env(n);
  std::memcpy(buffer, e, std::strlen(e));
}

}  // namespace coinfold::runtime
