#include <cfenv>
#include <cstdint>

#include <coinfold/runtime/platform/process.h>

#if !defined(__x86_64__) && !defined(__i386__)
#error "the decimal scanners need the x87 floating-point unit"
#endif

namespace coinfold::runtime::platform {

namespace {
constexpr std::uint16_t reset_word = 0x037F;
}

std::uint16_t float_control() noexcept {
  std::uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

// The memory clobber keeps loads and stores from moving across the change.
void set_float_control(std::uint16_t word) noexcept {
  asm volatile("fldcw %0" : : "m"(word) : "memory");
}

// An exception flag set under a control word that unmasks it makes the
// next waiting x87 instruction trap, the loads of a new environment among
// them: the reset is made by instructions that do not wait. fninit gives the
// x87 unit its reset state (the word 0x037F, flags and registers cleared)
// and the MXCSR is loaded with its own; on x86-64 that is the C library's
// default environment, set here without the maths library, which a program
// would otherwise load at start-up for this call alone.
void init_float() noexcept {
#if defined(__x86_64__)
  constexpr std::uint32_t sse_reset = 0x1F80;
  asm volatile("fninit\n\tldmxcsr %0" : : "m"(sse_reset) : "memory");
#else
  asm volatile("fnclex" ::: "memory");
  std::fesetenv(FE_DFL_ENV);
#endif
  set_float_control(reset_word);
}

// With every exception masked, flags left set can neither trap nor change a
// result, so only a setting that differs from the reset state calls for the
// reset, which is then start-up's whole reset. SSE is part of it: the reset
// state has one floating-point environment.
void reset_float_control() noexcept {
  constexpr std::uint32_t sse_reset = 0x1F80;
  constexpr std::uint32_t sse_flags = 0x3F;
  std::uint32_t sse;
  asm volatile("stmxcsr %0" : "=m"(sse));
  if (float_control() != reset_word || (sse & ~sse_flags) != sse_reset) init_float();
}

}  // namespace coinfold::runtime::platform
