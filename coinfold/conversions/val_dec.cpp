#include <coinfold/conversions/val_dec.h>

#include <limits>

#include <coinfold/conversions/plain_literal.h>
#include <coinfold/conversions/val_real.h>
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

// The literals that the word-at-a-time reading leaves, out of line: the
// registers they need are saved only when they come. refused: the extended
// steps decide, as the word-at-a-time reading asks (it found no plain
// literal, or read one whose value 32 bits cannot hold).
[[gnu::noinline]] std::int32_t scan_other(std::string_view s, int& p, int max, std::int32_t scale,
                                          bool refused) {
  int q = p;
  std::int64_t v;
  if (!refused && scan_plain_decimal(s, q, max, scale, v) &&
      v >= std::numeric_limits<std::int32_t>::min() &&
      v <= std::numeric_limits<std::int32_t>::max()) {
    p = q;
    return static_cast<std::int32_t>(v);
  }
  return truncate(scaled_value(scan_real(s, p, max), scale));
}

}  // namespace

std::int32_t scan_decimal(std::string_view s, int& p, int max, std::int32_t scale) {
  int q = p;
  std::int64_t v;
  const plain::shape r = plain::read_short(s, q, max, scale, v);
  if (r == plain::shape::read && v >= std::numeric_limits<std::int32_t>::min() &&
      v <= std::numeric_limits<std::int32_t>::max()) {
    p = q;
    return plain::reset_control(static_cast<std::int32_t>(v));
  }
  return scan_other(s, p, max, scale, r != plain::shape::other);
}

std::int32_t value_decimal(std::string_view s, std::int32_t scale) {
  return truncate(scaled_value(value_real(s), scale));
}

}  // namespace coinfold::decimal
