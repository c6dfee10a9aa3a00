// Decimal literals read as 32-bit scaled integers.
#pragma once

#include <cstdint>
#include <string_view>

#include <coinfold/conversions/internal/val_scaled.h>

namespace coinfold::decimal {

// The literal at p (as scan_real reads it) × 10^scale, rounded to the
// nearest whole number with halves away from zero; p past the literal.
// Reads only inside s: a max past its end is cut to its last index, and a p
// below 0 fails as a p past max does (see bounded_max).
inline std::int32_t scan_decimal(std::string_view s, int& p, int max, std::int32_t scale) {
  return scan_scaled<std::int32_t>(s, p, max, scale);
}

// The same for s, which must hold one literal with blanks around it.
inline std::int32_t value_decimal(std::string_view s, std::int32_t scale) {
  return value_scaled<std::int32_t>(s, scale);
}

}  // namespace coinfold::decimal
