#include <coinfold/decimal/val_dec.h>

#include <limits>

#include <coinfold/decimal/val_real.h>
#include <coinfold/runtime/exceptions.h>

namespace coinfold::decimal {

namespace {

// A w whose truncation does not fit 32 bits, an infinity or a NaN would make
// the conversion undefined; such a value fails here instead of yielding the
// most negative integer as the x87 conversion would.
std::int32_t truncate(extended w) {
  if (!(w > extended(-2147483649LL) && w < extended(2147483648LL)))
    runtime::rcheck_04("s-valdec", 57);
  return static_cast<std::int32_t>(w);
}

}  // namespace

std::int32_t scan_decimal(std::string_view s, int& p, int max, std::int32_t scale) {
  int q = p;
  std::int64_t v;
  if (scan_plain_decimal(s, q, max, scale, v) && v >= std::numeric_limits<std::int32_t>::min() &&
      v <= std::numeric_limits<std::int32_t>::max()) {
    p = q;
    return static_cast<std::int32_t>(v);
  }
  return truncate(scaled_value(scan_real(s, p, max), scale));
}

std::int32_t value_decimal(std::string_view s, std::int32_t scale) {
  return truncate(scaled_value(value_real(s), scale));
}

}  // namespace coinfold::decimal
