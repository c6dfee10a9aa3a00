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

void reset_float_control() noexcept;
std::uint16_t float_control() noexcept;
void set_float_control(std::uint16_t word) noexcept;

}  // namespace coinfold::runtime
