// The floating-point control that the decimal scanners rely on.
//
// The scanners compute in the x87 extended format at 64-bit precision,
// rounding to nearest; reset_float_control puts the unit in that state
// whatever a caller set, and costs a read of the control only when it is
// in that state already. On a target without x87 the control word is only
// kept for reading back, and the scanners round in software as it says.
#pragma once

#include <cstdint>

namespace coinfold::runtime {

// The reset state of the x87 control word: 64-bit precision, round to
// nearest, all exceptions masked.
inline constexpr std::uint16_t reset_float_control_word = 0x037F;

// The whole reset, out of line: the unit's reset state, exception flags
// cleared, when the x87 control word or the SSE control differs from it.
void reset_float_control_fully() noexcept;

void set_float_control(std::uint16_t word) noexcept;

#if defined(__x86_64__)
// Every scan checks the control, so the check is inline: a store of the
// x87 word and of the SSE control, compared with their reset states; only a
// difference calls the reset.
inline constexpr std::uint32_t reset_sse_control = 0x1F80;
inline constexpr std::uint32_t sse_exception_flags = 0x3F;

[[gnu::always_inline]] inline std::uint16_t float_control() noexcept {
  std::uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

[[gnu::always_inline]] inline void reset_float_control() noexcept {
  std::uint32_t sse;
  asm volatile("stmxcsr %0" : "=m"(sse));
  if (float_control() != reset_float_control_word ||
      (sse & ~sse_exception_flags) != reset_sse_control) [[unlikely]]
    reset_float_control_fully();
}
#else
std::uint16_t float_control() noexcept;
void reset_float_control() noexcept;
#endif

}  // namespace coinfold::runtime
