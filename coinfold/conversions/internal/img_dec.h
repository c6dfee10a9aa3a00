// Decimal images of 32-bit scaled integers under Fore, Aft and Exp.
#pragma once

#include <cstdint>
#include <string>

#include <coinfold/conversions/img_fast.h>
#include <coinfold/conversions/internal/image_length.h>
#include <coinfold/conversions/internal/layout_step.h>
#include <coinfold/conversions/layout.h>

namespace coinfold::decimal {

// Appends the image of v * 10**-scale at s[p], laid out by l, and advances p. The caller
// provides room for image_length_decimal characters. The plain form with a Scale of 0 .. 9 is
// written inline from the value's digits, the exponent form from them out of line; the plain
// form at other scales goes through the layout step, as set_image_decimal_laid_out does for
// every layout.
[[gnu::always_inline]] inline void set_image_decimal(std::int32_t v, char* s, int& p, int scale,
                                                     layout l) {
  if (l.exp > 0) {
    image_fast::set_exponent_form(v, s, p, scale, l.fore, l.aft, l.exp);
  } else if (!image_fast::set_plain(v, s, p, scale, l)) {
    set_image_decimal_laid_out(v, s, p, scale, l.fore, l.aft, l.exp);
  }
}
[[gnu::always_inline]] inline void set_image_decimal(std::int32_t v, char* s, int& p, int scale,
                                                     int fore, int aft, int exp) {
  set_image_decimal(v, s, p, scale, layout{fore, aft, exp});
}

// The plain form (Exp 0) at a Scale of 0 .. 9 as set_image_decimal writes it, when the image
// has at most fore + 1 + max(1, aft) characters (its integer part and sign fit in fore); false,
// with nothing written, when it does not, and for any other Scale.
[[gnu::always_inline]] inline bool set_image_decimal_within(std::int32_t v, char* s, int& p,
                                                            int scale, int fore, int aft) {
  return image_fast::set_plain<false>(v, s, p, scale, layout{fore, aft, 0});
}

// The image with fore 1, aft max(1, scale) and no exponent, always starting with a blank
// or "-".
std::string image_decimal(std::int32_t v, int scale);

// The number of characters set_image_decimal appends for these arguments, from the value's
// digit count and the layout alone.
[[gnu::always_inline]] inline std::int64_t image_length_decimal(std::int32_t v, int scale,
                                                                layout l) noexcept {
  return image_fast::image_length(image_fast::magnitude(v), v < 0, scale, l);
}
[[gnu::always_inline]] inline std::int64_t image_length_decimal(std::int32_t v, int scale, int fore,
                                                                int aft, int exp) noexcept {
  return image_length_decimal(v, scale, layout{fore, aft, exp});
}

}  // namespace coinfold::decimal
