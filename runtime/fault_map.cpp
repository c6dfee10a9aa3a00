/*
 * Turns a hardware fault reported by the platform layer into one of the run time's exceptions. The
 * installed handler sends an access violation to a check of its address and looks up other kinds
 * in a constant table that pairs each with an exception and a message. A kind with no row falls
 * through to a general program_error. Every path ends in raise_from_signal_handler, so control
 * does not come back to the handler's caller.
 */
#include <coinfold/runtime/fault_map.h>

#include <cstdint>

#include <coinfold/runtime/exceptions.h>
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

// An aligned access just below memory that can be read is taken for the
// stack running into the page under its lowest one.
[[noreturn]] void raise_access_violation(std::uintptr_t address) {
  constexpr std::uintptr_t page_size = 4096;
  // The alignment test comes first, so an odd address is not probed at all. A fault at 0x20FF8
  // probes 0x21FF8, the same offset one page up; 0x20FFA leaves a remainder of 2 and is a
  // program_error at once.
  if (address % 4 != 0 || !platform::is_readable(address + page_size))
    raise_from_signal_handler(&program_error, "EXCEPTION_ACCESS_VIOLATION");
  raise_from_signal_handler(&storage_error, "stack overflow (or erroneous memory access)");
}

void SEH_error_handler(const platform::fault& f) {
  // Access violations have no row in the table, because their exception depends on the address.
  if (f.kind == fault_kind::access_violation) raise_access_violation(f.address);
  for (const fault_row& row : fault_table)
    if (row.kind == f.kind) raise_from_signal_handler(row.id, row.message);
  raise_from_signal_handler(&program_error, "unhandled signal");
}

}  // namespace

void install_SEH_handler() {
  platform::install_fault_handlers(SEH_error_handler);
}

void remove_SEH_handler() noexcept {
  platform::remove_fault_handlers();
}

}  // namespace coinfold::runtime
