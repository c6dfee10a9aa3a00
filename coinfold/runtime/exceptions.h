// The raising operations, the handlers and the trace settings of failures.
//
// The identity and occurrence records are in exception_data.h, included
// here.
//
// A failure is raised by filling the raising thread's current occurrence and
// throwing a runtime::failure, which carries only the identity that the
// occurrence also holds. Handlers choose by identity; the unhandled path reads the occurrence.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include <coinfold/runtime/exception_data.h>

namespace coinfold::runtime {

// Trace settings. A program sets them before it raises; the defaults give
// the short report and no trace.
enum class exception_trace_kind : std::uint8_t {
  no_trace = 0,
  every_raise = 1,
  unhandled_raise = 2
};
extern exception_trace_kind exception_trace;
extern int gl_exception_tracebacks;  // non-zero: each raise captures its call chain
extern void (*global_action)(const exception_occurrence&);
extern bool raise_hook_initialized;

namespace detail {
// Set by a raise until its exception object exists: a terminate without a
// current exception while it is set is a raise that found no memory. Each
// thread has its own.
extern constinit thread_local bool awaiting_exception_object;

// Called in a handler: makes the C++ exception being handled the current
// occurrence. A failure is one already; any other exception is given an
// identity (storage_error for std::bad_alloc, program_error with what()
// for another std::exception, program_error otherwise). Allocates nothing.
void set_current_from_exception() noexcept;
}  // namespace detail

// The one propagation type. It holds the identity only; the message and the
// call chain are in current_occurrence(). It is a std::exception, so that a
// standard handler takes it too; the run time's own handlers test for a
// failure before they test for std::exception.
class failure : public std::exception {
 public:
  explicit failure(exception_id id) noexcept : id_(id) {}
  // The form a raise throws: built in the exception object once it exists.
  struct raised {};
  failure(exception_id id, raised) noexcept : id_(id) { detail::awaiting_exception_object = false; }
  exception_id id() const noexcept { return id_; }
  // "NAME : message", or the name alone when the message is empty, as the
  // report of an unhandled failure gives it. The text is made from the
  // current occurrence when it is of this identity (the name alone
  // otherwise), into a buffer of the calling thread that the next what() on
  // the thread overwrites. A name is cut to its first 256 characters.
  const char* what() const noexcept override;

 private:
  exception_id id_;
};

// The occurrence every raise of the calling thread fills in place.
exception_occurrence& current_occurrence() noexcept;
extern const exception_occurrence null_occurrence;

// Fills the current occurrence as a raise would, without raising: the run
// time's own way to name a failure where no exception may be thrown.
void set_current_occurrence(exception_id e, std::string_view message) noexcept;

// Raising. None returns, except raise_exception with a null identity.
void raise_exception(exception_id e, std::string_view message = {});
[[noreturn]] void raise_exception_always(exception_id e, std::string_view message = {});
[[noreturn]] void raise_exception_no_defer(exception_id e, std::string_view message = {});
[[noreturn]] void raise_with_location_and_msg(exception_id e, const char* file, int line,
                                              const char* reason);
[[noreturn]] void raise_constraint_error(const char* file, int line);
[[noreturn]] void raise_program_error(const char* file, int line);
[[noreturn]] void raise_storage_error(const char* file, int line);
[[noreturn]] void raise_constraint_error_msg(const char* file, int line, const char* reason);
[[noreturn]] void raise_program_error_msg(const char* file, int line, const char* reason);
[[noreturn]] void raise_storage_error_msg(const char* file, int line, const char* reason);
[[noreturn]] void raise_with_msg(exception_id e);
[[noreturn]] void raise_from_signal_handler(exception_id e, const char* message);
[[noreturn]] void raise_nodefer_with_msg(exception_id e);

// Run-time check entry points: "file:line reason".
[[noreturn]] void rcheck_00(const char* file, int line);  // access check failed
[[noreturn]] void rcheck_01(const char* file, int line);  // access parameter is null
[[noreturn]] void rcheck_02(const char* file, int line);  // discriminant check failed
[[noreturn]] void rcheck_03(const char* file, int line);  // divide by zero
[[noreturn]] void rcheck_04(const char* file, int line);  // explicit raise
[[noreturn]] void rcheck_05(const char* file, int line);  // index check failed
[[noreturn]] void rcheck_06(const char* file, int line);  // invalid data
[[noreturn]] void rcheck_07(const char* file, int line);  // length check failed
[[noreturn]] void rcheck_08(const char* file, int line);  // null Exception_Id
[[noreturn]] void rcheck_09(const char* file, int line);  // null-exclusion check failed
[[noreturn]] void rcheck_10(const char* file, int line);  // overflow check failed
[[noreturn]] void rcheck_11(const char* file, int line);  // partition check failed
[[noreturn]] void rcheck_12(const char* file, int line);  // range check failed
[[noreturn]] void rcheck_13(const char* file, int line);  // tag check failed
[[noreturn]] void rcheck_14(const char* file, int line);  // access before initialization
[[noreturn]] void rcheck_15(const char* file, int line);  // accessibility check failed
[[noreturn]] void rcheck_16(const char* file, int line);  // all guards closed
[[noreturn]] void rcheck_17(const char* file, int line);  // duplicated entry address
[[noreturn]] void rcheck_18(const char* file, int line);  // explicit raise
[[noreturn]] void rcheck_19(const char* file, int line);  // finalize/adjust raised exception
[[noreturn]] void rcheck_20(const char* file, int line);  // implicit return with No_Return
[[noreturn]] void rcheck_21(const char* file, int line);  // misaligned address value
[[noreturn]] void rcheck_22(const char* file, int line);  // missing return
[[noreturn]] void rcheck_23(const char* file, int line);  // overlaid controlled object
[[noreturn]] void rcheck_24(const char* file, int line);  // potentially blocking operation
[[noreturn]] void rcheck_25(const char* file, int line);  // stubbed subprogram called
[[noreturn]] void rcheck_26(const char* file, int line);  // unchecked union restriction
[[noreturn]] void rcheck_27(const char* file, int line);  // illegal use of remote access type
[[noreturn]] void rcheck_28(const char* file, int line);  // empty storage pool
[[noreturn]] void rcheck_29(const char* file, int line);  // explicit raise
[[noreturn]] void rcheck_30(const char* file, int line);  // infinite recursion
[[noreturn]] void rcheck_31(const char* file, int line);  // object too large
[[noreturn]] void rcheck_32(const char* file, int line);  // restriction violation

// Re-raising and saving.
[[noreturn]] void reraise();
void reraise_occurrence(const exception_occurrence& x);
[[noreturn]] void reraise_occurrence_always(const exception_occurrence& x);
[[noreturn]] void reraise_occurrence_no_defer(const exception_occurrence& x);
void save_occurrence(exception_occurrence& target, const exception_occurrence& source);
std::unique_ptr<exception_occurrence> save_occurrence(const exception_occurrence& source);
void transfer_occurrence(exception_occurrence& target, const exception_occurrence& source);

// Queries.
exception_id exception_identity(const exception_occurrence& x) noexcept;
std::string_view exception_name(exception_id id);
std::string_view exception_name(const exception_occurrence& x);
std::string_view exception_name_simple(const exception_occurrence& x);
std::string_view exception_message(const exception_occurrence& x);
std::string exception_information(const exception_occurrence& x);
std::uint32_t exception_msg_len(const exception_occurrence& x) noexcept;

// String conversions; string_to_eo reads back the exception_information form.
std::string eid_to_string(exception_id id);
std::string eo_to_string(const exception_occurrence& x);
exception_id string_to_eid(std::string_view s);
exception_occurrence string_to_eo(std::string_view s);

// The raise trace: writes the occurrence to standard error as the settings
// ask, then calls the identity's raise hook and the global action.
void notify_exception(const exception_occurrence& x, bool is_unhandled);
void notify_unhandled_exception();

// Handlers. A plain catch of runtime::failure works too; these helpers also
// honour not_handled_by_others and report the handled failure to the trace.
void notify_handled_exception();
inline bool handled_by_others(const failure& f) noexcept {
  return !f.id()->not_handled_by_others;
}

// A library lock that a frame holds (the run time's own record of it).
class held_lock;

namespace detail {

// A handler's landing. Every on_failure and on_others keeps one on a
// per-thread chain while its body runs. A failure normally reaches the
// handler by unwinding; when the unwinder cannot go on (a fault where the
// compiler expected no exception, as clang's code has for any load), the
// terminate path jumps to the innermost landing that takes the failure, so
// the handler is reached all the same, without the clean-up of the frames in
// between.
struct landing {
  void* jump[5];       // __builtin_setjmp's buffer
  exception_id id;     // null: every failure that a catch-all may take
  bool every = false;  // takes any exception, failure or not (the shutdown walk's)
  landing* outer;
  // The thread's innermost held library lock when the landing was set: a
  // jump here lets go of every lock taken since.
  held_lock* held;
};

// Whether the landing l takes a failure of identity id; a null id stands
// for an exception that is not a failure.
inline bool takes(const landing& l, exception_id id) noexcept {
  if (l.every) return true;
  if (!id) return false;
  return l.id ? id == l.id : !id->not_handled_by_others;
}

// The innermost landing of this thread that takes id (null: an exception
// that is not a failure), or null.
landing* landing_for(exception_id id) noexcept;

// Lets go of the library locks taken since l was set, makes l the innermost
// landing again and jumps back into its frame.
[[noreturn]] void jump_to(landing& l) noexcept;

landing*& innermost_landing() noexcept;
// The calling thread's innermost held library lock, or null.
held_lock* innermost_held_lock() noexcept;

// For a failure of identity id raised where the unwinder may not run the
// clean-up of every frame it leaves (a fault): lets go of the library locks
// that the frames between here and the innermost landing that takes id
// hold, or of every library lock the thread holds when no landing takes
// it. The library runs no code but its own while it holds a lock, except
// under a landing of its own (the shutdown walk's), so a handler that takes
// the failure never lies between the raise and a lock let go here.
void release_locks_passed_by(exception_id id) noexcept;

// For a fault in code that may hold the C library's or the allocator's locks
// and may have left the heap half changed (platform/faults.h): such a fault
// is not resumable. The current occurrence is filled and traced, without
// unwinding and without allocating, and reported through report_in_place,
// which ends the process with status 1; no handler runs.
[[noreturn]] void end_in_place(exception_id e, const char* message) noexcept;
// Whether a fault has started such an end: any later fault, in any code,
// ends in place too, since the heap is no more sound than it was.
bool process_ends_in_place() noexcept;

// The report of the failure that end_in_place leaves in the current
// occurrence, and the end of the process; start sets it.
extern void (*report_in_place)() noexcept;

// Links l in; the destructor unlinks it, also after a jump back to it.
class landing_link {
 public:
  explicit landing_link(landing& l) noexcept : l_(l) {
    l.held = innermost_held_lock();
    l.outer = innermost_landing();
    innermost_landing() = &l;
  }
  ~landing_link() { innermost_landing() = l_.outer; }
  landing_link(const landing_link&) = delete;
  landing_link& operator=(const landing_link&) = delete;

 private:
  landing& l_;
};

// Calls body through a pointer the optimiser cannot follow. Seen through,
// a body that only touches its own frame is taken for one that cannot throw
// and the try around it is dropped, so a fault in it would pass its handler.
template <class Body>
void call_opaque(Body& body) {
  struct reference {
    Body& body;
  } r{body};
  void (*call)(void*) = [](void* p) { static_cast<reference*>(p)->body(); };
  asm volatile("" : "+r"(call));
  call(&r);
}

// Runs body under l; true when a failure that l takes ended it. Neither
// the landing nor the try can be seen through, whatever the optimisation.
template <class Body>
[[gnu::noinline]] bool run_landed(landing& l, Body& body) {
  landing_link link(l);
  if (__builtin_setjmp(l.jump) != 0) return true;
  try {
    call_opaque(body);
  } catch (const failure& f) {
    if (!takes(l, f.id())) throw;
    return true;
  }
  return false;
}

// The handler runs once its landing is unlinked, so that a failure of the
// handler goes to the handlers around.
template <class Body, class Handler>
void handle(exception_id e, Body& body, Handler& handler) {
  landing l;
  l.id = e;
  if (!run_landed(l, body)) return;
  notify_handled_exception();
  const exception_occurrence x = current_occurrence();
  handler(x);
}

}  // namespace detail

// Runs body; a failure of identity e is passed to handler.
template <class Body, class Handler>
void on_failure(exception_id e, Body&& body, Handler&& handler) {
  // No identity: nothing is handled.
  if (!e) return detail::call_opaque(body);
  detail::handle(e, body, handler);
}

// Runs body; any failure that a catch-all may take is passed to handler.
template <class Body, class Handler>
void on_others(Body&& body, Handler&& handler) {
  detail::handle(nullptr, body, handler);
}

}  // namespace coinfold::runtime
