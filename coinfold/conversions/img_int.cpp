#include <coinfold/conversions/internal/img_int.h>

#include <coinfold/conversions/integer_digits.h>

namespace coinfold::decimal {

void set_image_integer(std::int32_t v, char* s, int& p) {
  integer_digits::set_image(v, s, p);
}

std::string image_integer(std::int32_t v) {
  char buf[11];  // sign and 10 digits
  int p = 0;
  if (v >= 0) buf[p++] = ' ';
  set_image_integer(v, buf, p);
  return std::string(buf, static_cast<std::size_t>(p));
}

}  // namespace coinfold::decimal
