#include <coinfold/conversions/internal/val_lld.h>

#include <coinfold/conversions/internal/plain_literal.h>
#include <coinfold/conversions/internal/val_real.h>
#include <coinfold/conversions/internal/val_util.h>
#include <coinfold/runtime/exceptions.h>

namespace coinfold::decimal {

namespace {

// A w whose truncation does not fit 64 bits, an infinity or a NaN would make
// the conversion undefined; such a value fails here instead of yielding the
// most negative integer as the x87 conversion would.
std::int64_t truncate(extended w) {
  constexpr std::uint64_t two_to_63 = std::uint64_t{1} << 63;
  if (!(w >= -extended(two_to_63) && w < extended(two_to_63))) runtime::rcheck_04("s-vallld", 57);
  return static_cast<std::int64_t>(w);
}

// The plain numeral at first, when the scan gives its value: 32 bits hold it.
[[gnu::always_inline]] inline bool fits(const plain::plain_numeral& r) {
  return r.outcome != plain::numeral_outcome::refused;
}

// What the plain reading leaves, out of line: the registers it needs are
// saved only when it comes. Blanks before a plain numeral are passed here;
// anything else takes the extended steps.
[[gnu::noinline]] std::int64_t scan_other(std::string_view s, int& p, int max, std::int32_t scale) {
  int q = p;
  while (q >= 0 && q <= max && s[q] == ' ') ++q;
  if (q != p && q <= max) {
    const plain::plain_numeral r =
        plain::read_plain_numeral(s.data() + q, s.data() + max + 1, scale);
    if (fits(r)) {
      p = q + static_cast<int>(r.length);
      return plain::reset_control(r.value);
    }
  }
  return truncate(scaled_value(scan_real(s, p, max), scale));
}

}  // namespace

std::int64_t scan_long_long_decimal(std::string_view s, int& p, int max, std::int32_t scale) {
  max = bounded_max(s, max);
  if (p >= 0 && p <= max) [[likely]] {
    const plain::plain_numeral r =
        plain::read_plain_numeral(s.data() + p, s.data() + max + 1, scale);
    if (fits(r)) [[likely]] {
      p += static_cast<int>(r.length);
      return plain::reset_control(r.value);
    }
  }
  return scan_other(s, p, max, scale);
}

std::int64_t value_long_long_decimal(std::string_view s, std::int32_t scale) {
  return truncate(scaled_value(value_real(s), scale));
}

}  // namespace coinfold::decimal
