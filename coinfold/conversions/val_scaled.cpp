#include <coinfold/conversions/internal/val_scaled.h>

#include <limits>

#include <coinfold/conversions/internal/plain_literal.h>
#include <coinfold/conversions/internal/val_real.h>
#include <coinfold/conversions/internal/val_util.h>
#include <coinfold/runtime/exceptions.h>

namespace coinfold::decimal {

namespace {

// A w whose truncation Int does not hold, an infinity or a NaN would make the conversion
// undefined; such a value fails here instead of yielding the most negative integer as the x87
// conversion would. At 32 bits the values above -2^31 - 1 truncate into range; at 64 bits no
// extended value lies between -2^63 - 1 and -2^63, and -2^63 is the bound.
template <std::signed_integral Int>
Int truncate(extended w) {
  if constexpr (sizeof(Int) == 4) {
    if (!(w > extended(-2147483649LL) && w < extended(2147483648LL)))
      runtime::rcheck_04("s-valdec", 57);
  } else {
    constexpr std::uint64_t two_to_63 = std::uint64_t{1} << 63;
    if (!(w >= -extended(two_to_63) && w < extended(two_to_63))) runtime::rcheck_04("s-vallld", 57);
  }
  return static_cast<Int>(w);
}

// The plain numeral read, when the scan gives its value and Int holds it (at 64 bits every
// value read does: the plain reading stops at 2^60).
template <std::signed_integral Int>
[[gnu::always_inline]] inline bool fits(const plain::plain_numeral& r) {
  return r.outcome != plain::numeral_outcome::refused &&
         r.value >= std::numeric_limits<Int>::min() && r.value <= std::numeric_limits<Int>::max();
}

// What the plain reading leaves, out of line: the registers it needs are saved only when it
// comes. Blanks before a plain numeral are passed here; anything else takes the extended
// steps. max is already within s.
template <std::signed_integral Int>
[[gnu::noinline]] Int scan_other(std::string_view s, int& p, int max, std::int32_t scale) {
  int q = p;
  while (q >= 0 && q <= max && s[q] == ' ') ++q;
  if (q != p && q <= max) {
    const plain::plain_numeral r =
        plain::read_plain_numeral(s.data() + q, s.data() + max + 1, scale);
    if (fits<Int>(r)) {
      p = q + static_cast<int>(r.length);
      return plain::reset_control(static_cast<Int>(r.value));
    }
  }
  return truncate<Int>(scaled_value(scan_real_within(s, p, max), scale));
}

}  // namespace

template <std::signed_integral Int>
Int scan_scaled(std::string_view s, int& p, int max, std::int32_t scale) {
  max = bounded_max(s, max);
  if (p >= 0 && p <= max) [[likely]] {
    const plain::plain_numeral r =
        plain::read_plain_numeral(s.data() + p, s.data() + max + 1, scale);
    if (fits<Int>(r)) [[likely]] {
      p += static_cast<int>(r.length);
      return plain::reset_control(static_cast<Int>(r.value));
    }
  }
  return scan_other<Int>(s, p, max, scale);
}

template <std::signed_integral Int>
Int value_scaled(std::string_view s, std::int32_t scale) {
  return truncate<Int>(scaled_value(value_real(s), scale));
}

template std::int32_t scan_scaled<std::int32_t>(std::string_view, int&, int, std::int32_t);
template std::int64_t scan_scaled<std::int64_t>(std::string_view, int&, int, std::int32_t);
template std::int32_t value_scaled<std::int32_t>(std::string_view, std::int32_t);
template std::int64_t value_scaled<std::int64_t>(std::string_view, std::int32_t);

}  // namespace coinfold::decimal
