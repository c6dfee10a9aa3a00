// Process and floating-point services of the host.
#pragma once

namespace coinfold::runtime::platform {

// x86-64: x87 control word 0x037F (64-bit precision, round to nearest, all
// exceptions masked). Elsewhere: the default floating-point environment.
void init_float() noexcept;

// The C library's current environment table, ended by a null entry.
char** environment() noexcept;

[[noreturn]] void exit_process(int status);

}  // namespace coinfold::runtime::platform
