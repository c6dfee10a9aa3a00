#include <coinfold/conversions/val_lld.h>

#include <coinfold/conversions/plain_literal.h>
#include <coinfold/conversions/val_real.h>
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

// The literals that the word-at-a-time reading leaves, out of line: the
// registers they need are saved only when they come. refused: the extended
// steps decide, as the word-at-a-time reading asks (it found no plain
// literal).
[[gnu::noinline]] std::int64_t scan_other(std::string_view s, int& p, int max, std::int32_t scale,
                                          bool refused) {
  std::int64_t v;
  if (!refused && scan_plain_decimal(s, p, max, scale, v)) return v;
  return truncate(scaled_value(scan_real(s, p, max), scale));
}

}  // namespace

std::int64_t scan_long_long_decimal(std::string_view s, int& p, int max, std::int32_t scale) {
  std::int64_t v;
  const plain::shape r = plain::read_short(s, p, max, scale, v);
  if (r == plain::shape::read) return plain::reset_control(v);
  return scan_other(s, p, max, scale, r == plain::shape::refused);
}

std::int64_t value_long_long_decimal(std::string_view s, std::int32_t scale) {
  return truncate(scaled_value(value_real(s), scale));
}

}  // namespace coinfold::decimal
