// Process and floating-point services of the host.
#pragma once

#include <cstddef>
#include <cstdint>

namespace coinfold::runtime::platform {

// The default floating-point environment, and the x87 control word 0x037F:
// 64-bit precision, round to nearest, all exceptions masked.
void init_float() noexcept;

// The x87 control word (x86-64 only). reset_float_control performs the
// reset of init_float, exception flags cleared, only when the x87 control
// word or the SSE control differs from the reset state: the decimal scanners
// reset on every call, and a load costs far more than a store of the current
// setting.
// On aarch64, which has no x87, the word is only kept for reading back; the
// scanners round there in software as 0x037F says.
std::uint16_t float_control() noexcept;
void set_float_control(std::uint16_t word) noexcept;
void reset_float_control() noexcept;

// Gives each of the standard descriptors 0, 1 and 2 that is closed a
// stand-in on which its own direction fails: /dev/null opened for writing in
// place of standard input, for reading in place of standard output and
// error. Reads and writes on a closed standard stream then fail as they do
// on a closed descriptor, and no file the program opens later is given one
// of these numbers. Done once, by a constructor of this unit that runs
// before the program's own static initializers.
void reserve_standard_descriptors() noexcept;

// The C library's current environment table, ended by a null entry.
char** environment() noexcept;

// From the first call on, the run time's writes to standard error go to its
// descriptor straight, past the stream and its lock, which a fault may have
// left held: for the end of a process in place (platform/faults.h).
void bypass_error_stream() noexcept;
bool error_stream_bypassed() noexcept;
// Writes the bytes to standard error's descriptor, the whole of them unless
// a write fails.
void write_error(const char* data, std::size_t size) noexcept;

[[noreturn]] void exit_process(int status);
// Ends the process at once, without the exit processing (its handlers are
// not run), once standard output and standard error are flushed.
[[noreturn]] void exit_process_now(int status) noexcept;
// Ends the process at once, flushing nothing.
[[noreturn]] void end_process_in_place(int status) noexcept;

}  // namespace coinfold::runtime::platform
