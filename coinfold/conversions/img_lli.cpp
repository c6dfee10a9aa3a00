/*
 * Appends a 64-bit whole number at s[p], or returns it as a string with a sign place in front.
 */
#include <coinfold/conversions/internal/img_lli.h>

#include <coinfold/conversions/integer_digits.h>

namespace coinfold::decimal {

void set_image_long_long_integer(std::int64_t v, char* s, int& p) {
  integer_digits::set_image(v, s, p);
}

std::string image_long_long_integer(std::int64_t v) {
  char buf[20];  // sign and 19 digits
  int p = 0;
  // 7 becomes " 7" and -7 becomes "-7".
  if (v >= 0) buf[p++] = ' ';
  set_image_long_long_integer(v, buf, p);
  return std::string(buf, static_cast<std::size_t>(p));
}

}  // namespace coinfold::decimal
