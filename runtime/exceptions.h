// Failure identities, occurrences and the raising operations.
//
// A failure is raised by filling the one current occurrence and throwing a
// runtime::failure, which carries only the identity that the occurrence also
// holds. Handlers choose by identity; the unhandled path reads the occurrence.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace coinfold::runtime {

struct exception_occurrence;

struct exception_data {
  bool not_handled_by_others;
  char lang;
  std::uint32_t name_length;  // strlen(full_name) + 1
  const char* full_name;
  exception_data* htable_ptr;
  std::uint32_t import_code;
  void (*raise_hook)(const exception_occurrence&);
};
using exception_id = exception_data*;

inline constexpr int max_message_length = 200;
inline constexpr int max_tracebacks = 50;

struct exception_occurrence {
  exception_id id = nullptr;
  std::uint32_t msg_length = 0;
  char msg[max_message_length] = {};
  bool cleanup_flag = false;
  bool exception_raised = false;
  std::uint32_t pid = 0;
  std::int32_t num_tracebacks = 0;
  void* tracebacks[max_tracebacks] = {};
  void* private_data = nullptr;
};

// Predefined identities.
extern exception_data constraint_error;
extern exception_data numeric_error;
extern exception_data program_error;
extern exception_data storage_error;
extern exception_data tasking_error;
extern exception_data _abort_signal;

// The one propagation type. It holds the identity only; the message and the
// call chain are in current_occurrence().
class failure {
 public:
  explicit failure(exception_id id) noexcept : id_(id) {}
  exception_id id() const noexcept { return id_; }
  const char* what() const noexcept { return id_->full_name; }

 private:
  exception_id id_;
};

// The occurrence every raise fills in place.
exception_occurrence& current_occurrence() noexcept;
extern const exception_occurrence null_occurrence;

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

// Handlers. A plain catch of runtime::failure works too; these helpers also
// honour not_handled_by_others and report the handled failure to the trace.
void notify_handled_exception();
inline bool handled_by_others(const failure& f) noexcept {
  return !f.id()->not_handled_by_others;
}

// Runs body; a failure of identity e is passed to handler.
template <class Body, class Handler>
void on_failure(exception_id e, Body&& body, Handler&& handler) {
  try {
    body();
  } catch (const failure& f) {
    if (f.id() != e) throw;
    notify_handled_exception();
    const exception_occurrence x = current_occurrence();
    handler(x);
  }
}

// Runs body; any failure that a catch-all may take is passed to handler.
template <class Body, class Handler>
void on_others(Body&& body, Handler&& handler) {
  try {
    body();
  } catch (const failure& f) {
    if (!handled_by_others(f)) throw;
    notify_handled_exception();
    const exception_occurrence x = current_occurrence();
    handler(x);
  }
}

}  // namespace coinfold::runtime
