// Catching processor faults on the host.
#pragma once

#include <cstdint>

// Marks the code from a fault in the C library to the report. The address sanitizer's hook before
// each call that does not return reads the thread's stack bounds when it runs on the alternate
// stack, with malloc on the main thread, whose lock the fault may hold:
// the hook is left out of this code, which unpoisons what it leaves itself.
#define COINFOLD_IN_PLACE __attribute__((no_sanitize_address))

namespace coinfold::runtime::platform {

// The faults the mapping knows by name. This host reports a stack overflow as
// an access violation, and never an invalid disposition or a non-continuable
// fault; those kinds keep their names all the same. Anything else is other.
enum class fault_kind {
  access_violation,
  array_bounds_exceeded,
  datatype_misalignment,
  flt_denormal_operand,
  flt_divide_by_zero,
  flt_invalid_operation,
  flt_overflow,
  flt_stack_check,
  flt_underflow,
  int_divide_by_zero,
  int_overflow,
  invalid_disposition,
  noncontinuable_exception,
  priv_instruction,
  single_step,
  stack_overflow,
  other,
};

struct fault {
  fault_kind kind;
  std::uintptr_t address;        // the data that could not be accessed, for an access violation
  std::uintptr_t stack_pointer;  // the faulting thread's, at the fault
  std::uintptr_t stack_top;      // the end of the faulting thread's stack, 0 when not known
  // The fault is in the code of the C library, the dynamic loader, the
  // allocator, the C++ run time's allocation and exception support or the
  // unwinder, which may hold their locks and have left the heap half
  // changed: nothing on the way to the end of the process may allocate,
  // unwind the frames in between, or wait for a lock without bound then.
  bool in_system_code;
};

// Called on the faulting thread, on an alternate stack, with the fault's
// signal unblocked again. It is meant to leave by raising a failure; if it
// returns, the fault takes its default action.
using fault_handler = void (*)(const fault&);

// Catches the fault signals of the process from now on. A second call only
// changes the handler.
void install_fault_handlers(fault_handler handler);

// Gives the calling thread, other than the installing one, its own alternate
// stack and makes its stack bounds known to the handler, so that its faults,
// a stack overflow among them, are caught like the installing thread's.
// False when no alternate stack could be had; calling it again does nothing.
bool prepare_thread() noexcept;
// Takes the calling thread's alternate stack away again, before it ends.
void release_thread() noexcept;

// Puts back the signal actions and the alternate stack found at installation.
void remove_fault_handlers() noexcept;
// The same without a system call: the handlers stay registered but map no
// fault any more, and the first fault to arrive puts back the actions found
// at installation and takes them as if they had never been changed (the
// alternate stack stays). Installing again undoes it.
void retire_fault_handlers() noexcept;

// Whether one byte at address can be read; never faults. False too when the
// kernel cannot be asked.
bool is_readable(std::uintptr_t address) noexcept;

}  // namespace coinfold::runtime::platform
