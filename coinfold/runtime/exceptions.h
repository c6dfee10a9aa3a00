// The raising operations, the handlers and the trace settings of failures.
//
// The failure type, the identity and occurrence records and the raises a
// library type needs are in failure.h, included here. The handlers'
// landings and the per-thread raise state are the run time's own
// (internal/landing.h): a handler reaches them through run_handled.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include <coinfold/runtime/failure.h>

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

// The occurrence every raise of the calling thread fills in place.
exception_occurrence& current_occurrence() noexcept;
extern const exception_occurrence null_occurrence;

// Fills the current occurrence as a raise would, without raising: the run
// time's own way to name a failure where no exception may be thrown.
void set_current_occurrence(exception_id e, std::string_view message) noexcept;

// Raising, besides raise_exception and raise_exception_always (failure.h).
// None returns.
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

// Run-time check entry points: "file:line reason". rcheck_12, range check
// failed, is in failure.h.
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

namespace detail {

// Runs body(context) under a handler's landing that takes the failures of
// identity e (null: every failure that a catch-all may take); true when such
// a failure ended it, which is then the current occurrence and has been
// reported to the trace as handled. The landing is unlinked when it returns.
// The body is called through a pointer the optimiser cannot follow: seen
// through, a body that only touches its own frame is taken for one that
// cannot throw and the handler around it is dropped, so a fault in it would
// pass its handler.
bool run_handled(exception_id e, void (*body)(void*), void* context);

// Runs body(context) through the same opaque call, with no landing.
void run_opaque(void (*body)(void*), void* context);

// The body as one object whose address runs it, whatever callable it is.
template <class Body>
struct body_call {
  Body& body;
  static void run(void* self) { static_cast<body_call*>(self)->body(); }
};

// The handler runs once the landing is unlinked, so that a failure of the
// handler goes to the handlers around.
template <class Body, class Handler>
void handle(exception_id e, Body& body, Handler& handler) {
  body_call<Body> call{body};
  if (!run_handled(e, &body_call<Body>::run, &call)) return;
  const exception_occurrence x = current_occurrence();
  handler(x);
}

}  // namespace detail

// Runs body; a failure of identity e is passed to handler.
template <class Body, class Handler>
void on_failure(exception_id e, Body&& body, Handler&& handler) {
  // No identity: nothing is handled.
  if (!e) {
    detail::body_call<std::remove_reference_t<Body>> call{body};
    return detail::run_opaque(&decltype(call)::run, &call);
  }
  detail::handle(e, body, handler);
}

// Runs body; any failure that a catch-all may take is passed to handler.
template <class Body, class Handler>
void on_others(Body&& body, Handler&& handler) {
  detail::handle(nullptr, body, handler);
}

}  // namespace coinfold::runtime
