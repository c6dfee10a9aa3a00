#include <coinfold/runtime/internal/fault_map.h>

#include <cstdint>

#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/internal/landing.h>
#include <coinfold/runtime/platform/faults.h>

namespace coinfold::runtime {

namespace {

using platform::fault_kind;

struct fault_row {
  fault_kind kind;
  exception_id id;
  const char* message;
};

// Each fault is reported under the platform's symbolic name of its code.
const fault_row fault_table[] = {
    {fault_kind::array_bounds_exceeded, &constraint_error, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
    {fault_kind::datatype_misalignment, &constraint_error, "EXCEPTION_DATATYPE_MISALIGNMENT"},
    {fault_kind::flt_denormal_operand, &constraint_error, "EXCEPTION_FLT_DENORMAL_OPERAND"},
    {fault_kind::flt_divide_by_zero, &constraint_error, "EXCEPTION_FLT_DIVIDE_BY_ZERO"},
    {fault_kind::flt_invalid_operation, &constraint_error, "EXCEPTION_FLT_INVALID_OPERATION"},
    {fault_kind::flt_overflow, &constraint_error, "EXCEPTION_FLT_OVERFLOW"},
    {fault_kind::flt_stack_check, &program_error, "EXCEPTION_FLT_STACK_CHECK"},
    {fault_kind::flt_underflow, &constraint_error, "EXCEPTION_FLT_UNDERFLOW"},
    {fault_kind::int_divide_by_zero, &constraint_error, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
    {fault_kind::int_overflow, &constraint_error, "EXCEPTION_INT_OVERFLOW"},
    {fault_kind::invalid_disposition, &program_error, "EXCEPTION_INVALID_DISPOSITION"},
    {fault_kind::noncontinuable_exception, &program_error, "EXCEPTION_NONCONTINUABLE_EXCEPTION"},
    {fault_kind::priv_instruction, &program_error, "EXCEPTION_PRIV_INSTRUCTION"},
    {fault_kind::single_step, &program_error, "EXCEPTION_SINGLE_STEP"},
    {fault_kind::stack_overflow, &storage_error, "EXCEPTION_STACK_OVERFLOW"},
};

// Whether the access lies in the frame the stack pointer has just made, or
// in what a push or a call is about to write below it. Memory there is the
// thread's own stack, so a fault there is the stack running out, whatever
// the size of the frame that ran past its end. The frame reach is far
// beyond any frame the stack can hold near its end, and within the gap
// the system keeps free below a stack.
bool in_frame_at_stack_pointer(const platform::fault& f) {
  constexpr std::uintptr_t below = 4096;
  constexpr std::uintptr_t frame_reach = 1024 * 1024;
  const std::uintptr_t address = f.address;
  const std::uintptr_t stack_pointer = f.stack_pointer;
  if (stack_pointer == 0 || (f.stack_top != 0 && address >= f.stack_top)) return false;
  if (address < stack_pointer) return stack_pointer - address <= below;
  return address - stack_pointer < frame_reach;
}

// A fault in the code of the C library, the allocator or the C++ run time
// may have left their locks held and the heap half changed, so that
// allocating the exception object, running the clean-up of the frames in
// between (which frees), or a handler that allocates would wait for ever or
// go wrong: it is not resumable, and is reported in place.
[[noreturn]] COINFOLD_IN_PLACE void raise_fault(const platform::fault& f, exception_id id,
                                                const char* message) {
  if (f.in_system_code || detail::process_ends_in_place()) detail::end_in_place(id, message);
  // The unwinder passes over a frame whose code the compiler took for code
  // that cannot throw without running its clean-up, so a lock such a frame
  // holds is let go here, before the raise.
  detail::release_locks_passed_by(id);
  raise_from_signal_handler(id, message);
}

// An aligned access just below memory that can be read is taken for the
// stack running into the page under its lowest one; so is an access in the
// frame at the stack pointer, which finds the stack's end with frames of any
// size. Anything else is an access violation.
[[noreturn]] COINFOLD_IN_PLACE void raise_access_violation(const platform::fault& f) {
  constexpr std::uintptr_t page_size = 4096;
  const bool below_readable = f.address % 4 == 0 && platform::is_readable(f.address + page_size);
  if (!below_readable && !in_frame_at_stack_pointer(f))
    raise_fault(f, &program_error, "EXCEPTION_ACCESS_VIOLATION");
  raise_fault(f, &storage_error, "stack overflow (or erroneous memory access)");
}

COINFOLD_IN_PLACE void SEH_error_handler(const platform::fault& f) {
  if (f.kind == fault_kind::access_violation) raise_access_violation(f);
  for (const fault_row& row : fault_table)
    if (row.kind == f.kind) raise_fault(f, row.id, row.message);
  raise_fault(f, &program_error, "unhandled signal");
}

}  // namespace

void install_SEH_handler() {
  platform::install_fault_handlers(SEH_error_handler);
}

// The process ends soon after, so the handlers are retired rather than
// removed: the removal's system calls are left to a fault that needs them.
void remove_SEH_handler() noexcept {
  platform::retire_fault_handlers();
}

}  // namespace coinfold::runtime
