/*
 * Writes whole numbers in decimal: the set forms append at s[p] and move p on, while the others
 * return a string with a blank where a minus would stand.
 */
#include <coinfold/conversions/internal/img_int.h>

#include <concepts>
#include <limits>

#include <coinfold/conversions/integer_digits.h>

namespace coinfold::decimal {

namespace {

// The digit string of v at either width.
template <std::signed_integral Int>
std::string digit_string(Int v) {
  // digits10 is one below the longest digit count: 9 at 32 bits gives 11 characters, which
  // -2147483648 fills.
  char buf[2 + std::numeric_limits<Int>::digits10];  // the sign and every digit
  int p = 0;
  if (v >= 0) buf[p++] = ' ';
  integer_digits::set_image(v, buf, p);
  return std::string(buf, static_cast<std::size_t>(p));
}

}  // namespace

void set_image_integer(std::int32_t v, char* s, int& p) {
  integer_digits::set_image(v, s, p);
}

void set_image_long_long_integer(std::int64_t v, char* s, int& p) {
  integer_digits::set_image(v, s, p);
}

std::string image_integer(std::int32_t v) {
  return digit_string(v);
}

std::string image_long_long_integer(std::int64_t v) {
  return digit_string(v);
}

}  // namespace coinfold::decimal
