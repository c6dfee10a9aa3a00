// Decimal literals read as 32-bit scaled integers.
#pragma once

#include <cstdint>
#include <string_view>

namespace coinfold::decimal {

// The literal at p (as scan_real reads it) × 10^scale, rounded to the
// nearest whole number with halves away from zero; p past the literal.
// Reads only inside s: a max past its end is cut to its last index, and a p
// below 0 fails as a p past max does (see bounded_max).
std::int32_t scan_decimal(std::string_view s, int& p, int max, std::int32_t scale);

// The same for s, which must hold one literal with blanks around it.
std::int32_t value_decimal(std::string_view s, std::int32_t scale);

}  // namespace coinfold::decimal
