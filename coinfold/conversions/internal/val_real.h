// Decimal and based literals read as extended (x87 80-bit) values.
#pragma once

#include <cstdint>
#include <string_view>

#include <coinfold/conversions/internal/soft_extended.h>

namespace coinfold::decimal {

// The arithmetic of the scanners: the x87 itself where the host has one,
// unless the build defines COINFOLD_SOFT_EXTENDED; the software format
// elsewhere. Both give the same bits. The templates below are given for
// long double on x87 hosts and for soft_extended everywhere.
#if defined(COINFOLD_HOST_X87) && !defined(COINFOLD_SOFT_EXTENDED)
using extended = long double;
#else
using extended = soft_extended;
#endif

// The literal at p: blanks, an optional sign, a decimal or based numeral and
// an optional exponent. Gives its extended value and sets p past it; reads no
// index beyond max nor outside s (see bounded_max). Resets the floating-point
// unit first.
template <class F = extended>
F scan_real(std::string_view s, int& p, int max);

// scan_real for a max that is already bounded_max(s, max): for the scanners
// that cut it once at their own entry.
template <class F = extended>
F scan_real_within(std::string_view s, int& p, int max);

// The value of s, which must hold one literal with blanks around it.
template <class F = extended>
F value_real(std::string_view s);

// v × 10^scale moved a little less than one half away from zero: truncating
// the result gives the nearest whole number, halves away from zero.
#if defined(COINFOLD_HOST_X87)
long double scaled_value(long double v, std::int32_t scale);
#endif
soft_extended scaled_value(soft_extended v, std::int32_t scale);

}  // namespace coinfold::decimal
