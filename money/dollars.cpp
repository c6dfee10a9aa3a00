/*
 * Lays out a scaled count as decimal text: each overload picks the image routines for its count's
 * width, and one shared template sizes, fills and trims the string.
 */
#include <coinfold/money/dollars.h>

#include <coinfold/decimal/img_dec.h>
#include <coinfold/decimal/img_lld.h>

namespace coinfold::money {

namespace {

// The image is measured first, so the string is made once at its length.
template <class Int, auto image_length, auto set_image>
std::string text(Int count, int scale, int fore, int aft, int exp) {
  std::string s(static_cast<std::size_t>(image_length(count, scale, fore, aft, exp)), '\0');
  int p = 0;
  // The string must have its full size by now, since writing through data() cannot grow it.
  set_image(count, s.data(), p, scale, fore, aft, exp);
  // p has moved from 0 to the end of the text, so it gives the final length.
  s.resize(static_cast<std::size_t>(p));
  return s;
}

}  // namespace

std::string decimal_text(std::int32_t count, int scale, int fore, int aft, int exp) {
  return text<std::int32_t, decimal::image_length_decimal, decimal::set_image_decimal>(
      count, scale, fore, aft, exp);
}

std::string decimal_text(std::int64_t count, int scale, int fore, int aft, int exp) {
  return text<std::int64_t, decimal::image_length_long_long_decimal,
              decimal::set_image_long_long_decimal>(count, scale, fore, aft, exp);
}

}  // namespace coinfold::money
