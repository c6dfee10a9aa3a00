// Process and floating-point services of the host.
#pragma once

#include <cstdint>

namespace coinfold::runtime::platform {

// The default floating-point environment, and the x87 control word 0x037F:
// 64-bit precision, round to nearest, all exceptions masked.
void init_float() noexcept;

// The x87 control word. reset_float_control loads 0x037F only when the word
// differs: the decimal scanners reset it on every call, and a load costs far
// more than a store of the current word. On aarch64, which has no x87, the
// word is only kept for reading back; the scanners round there in software
// as 0x037F says.
std::uint16_t float_control() noexcept;
void set_float_control(std::uint16_t word) noexcept;
void reset_float_control() noexcept;

// The C library's current environment table, ended by a null entry.
char** environment() noexcept;

[[noreturn]] void exit_process(int status);

}  // namespace coinfold::runtime::platform
