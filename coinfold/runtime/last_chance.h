// The report of a failure that nothing handled, and the end of the process.
//
// The report closes the files through the shutdown and ends the process
// through its exit; the information text and the trace settings it uses
// are in exception_information.h and exceptions.h.
#pragma once

#include <coinfold/runtime/exception_information.h>
#include <coinfold/runtime/exceptions.h>

namespace coinfold::runtime {

// Copies the current occurrence and reports it.
[[noreturn]] void unhandled_exception_terminate();
// As unhandled_exception_terminate, for a fault that may have left the C
// library's locks held and its heap half changed: the process then ends
// without the exit processing, whose handlers and static destructors (and a
// sanitizer's leak check) may need those locks, once standard output and
// standard error are flushed.
[[noreturn]] void unhandled_fault_terminate_in_place();
// Runs the shutdown, writes the report of x to standard error and ends the
// process with status 1.
[[noreturn]] void last_chance_handler(const exception_occurrence& x);
[[noreturn]] void unhandled_terminate();

}  // namespace coinfold::runtime
