/*
 * Lays out a 64-bit scaled value in two steps: its sign and digits go into a local buffer, then
 * are placed in the caller's by the layout. The length comes from the magnitude, sign and layout,
 * with nothing written.
 */
#include <coinfold/conversions/internal/img_lld.h>

#include <coinfold/conversions/internal/image_length.h>
#include <coinfold/conversions/internal/img_int.h>
#include <coinfold/conversions/internal/layout_step.h>
#include <coinfold/conversions/layout.h>

namespace coinfold::decimal {

namespace {

struct digit_string {
  char d[20];  // sign and 19 digits
  int n;
};

digit_string digits_of(std::int64_t v) {
  digit_string g;
  g.n = 0;
  // The sign place is filled for either sign, so the digits start at d[1].
  if (v >= 0) g.d[g.n++] = ' ';
  set_image_long_long_integer(v, g.d, g.n);
  return g;
}

}  // namespace

void set_image_long_long_decimal(std::int64_t v, char* s, int& p, int scale, int fore, int aft,
                                 int exp) {
  digit_string g = digits_of(v);
  set_decimal_digits(g.d, g.n, s, p, scale, fore, aft, exp);
}

std::int64_t image_length_long_long_decimal(std::int64_t v, int scale, int fore, int aft,
                                            int exp) noexcept {
  // Negated as unsigned, since the most negative value has no positive counterpart in 64 signed
  // bits.
  const std::uint64_t u = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  return image_fast::image_length(u, v < 0, scale, layout{fore, aft, exp});
}

}  // namespace coinfold::decimal
