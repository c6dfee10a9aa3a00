// Decimal literals read as scaled integers: one scanner for the 32- and the 64-bit values.
#pragma once

#include <concepts>
#include <cstdint>
#include <string_view>

namespace coinfold::decimal {

// The literal at p (as scan_real reads it) × 10^scale, rounded to the nearest whole number with
// halves away from zero; p past the literal. Reads only inside s: a max past its end is cut to
// its last index, and a p below 0 fails as a p past max does (see bounded_max). A result that
// Int cannot hold fails at the width's own unit ("s-valdec:57", "s-vallld:57"). At 64 bits,
// results beyond 2^62 in magnitude may be one unit off.
template <std::signed_integral Int>
Int scan_scaled(std::string_view s, int& p, int max, std::int32_t scale);

// The same for s, which must hold one literal with blanks around it.
template <std::signed_integral Int>
Int value_scaled(std::string_view s, std::int32_t scale);

extern template std::int32_t scan_scaled<std::int32_t>(std::string_view, int&, int, std::int32_t);
extern template std::int64_t scan_scaled<std::int64_t>(std::string_view, int&, int, std::int32_t);
extern template std::int32_t value_scaled<std::int32_t>(std::string_view, std::int32_t);
extern template std::int64_t value_scaled<std::int64_t>(std::string_view, std::int32_t);

}  // namespace coinfold::decimal
