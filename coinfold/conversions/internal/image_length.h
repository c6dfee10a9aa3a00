// The length of a decimal image worked out from the value's digit count and its layout, without
// writing it: what the callers that size a buffer or check a field ask first.
#pragma once

#include <cstdint>

#include <coinfold/conversions/img_fast.h>
#include <coinfold/conversions/layout.h>
#include <coinfold/conversions/powers_of_ten.h>

namespace coinfold::decimal::image_fast {

// The number of characters the layout step writes for the magnitude u (at most 2^63) with the
// sign minus, worked out from u's digit count and the layout l without writing anything.
//
// The plain form is the blanks and the sign, max(fore - w, minus) of them, then w digits
// before the point (w the digits of the integer part, at least the one "0"), the point and A
// places. The exponent form is max(fore - 1, minus) blanks and sign, one digit, the point, A
// places, "E", the exponent's sign and max(exp - 1, digits of the exponent) characters.
// Rounding away the dropped digits can carry out of the first one (9.996 at A 2 is 10.00),
// which adds a digit before the point, or one to the exponent: that happens exactly when
// adding five units of the first dropped place reaches the next power of ten.
template <class U>
[[gnu::always_inline]] inline std::int64_t image_length(U u, bool minus, int scale, layout l) {
  const std::int64_t a = l.digits_after();
  const int k = digit_count(u);
  // Zero at a negative scale reads "0.0", as the layout step writes it.
  if (u == 0 && scale < 0) scale = 0;
  std::int64_t b = std::int64_t{k} - scale;  // digits before the point, before rounding
  const std::int64_t dropped = l.exp > 0 ? k - a - 1 : scale - a;
  // When every digit is dropped the integer part is "0", carry or not.
  if (dropped > 0 && dropped < k &&
      std::uint64_t{u} + 5 * powers_of_ten[dropped - 1] >= powers_of_ten[k]) {
    ++b;
  }
  const std::int64_t sign = minus ? 1 : 0;
  if (l.exp > 0) {
    const std::int64_t x = u == 0 ? 0 : b - 1;
    const int digits =
        digit_count(x < 0 ? 0 - static_cast<std::uint64_t>(x) : static_cast<std::uint64_t>(x));
    const std::int64_t lead = l.fore - std::int64_t{1};
    const std::int64_t tail = std::int64_t{l.exp} - 1;
    return (lead > sign ? lead : sign) + a + 4 + (tail > digits ? tail : digits);
  }
  const std::int64_t w = b > 1 ? b : 1;
  const std::int64_t lead = l.fore - w;
  return (lead > sign ? lead : sign) + w + 1 + a;
}

}  // namespace coinfold::decimal::image_fast
