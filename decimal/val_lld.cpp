#include <coinfold/decimal/val_lld.h>

#include <coinfold/decimal/val_real.h>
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

}  // namespace

std::int64_t scan_long_long_decimal(std::string_view s, int& p, int max, std::int32_t scale) {
  std::int64_t v;
  if (scan_plain_decimal(s, p, max, scale, v)) return v;
  return truncate(scaled_value(scan_real(s, p, max), scale));
}

std::int64_t value_long_long_decimal(std::string_view s, std::int32_t scale) {
  return truncate(scaled_value(value_real(s), scale));
}

}  // namespace coinfold::decimal
