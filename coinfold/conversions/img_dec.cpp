#include <coinfold/conversions/internal/img_dec.h>

#include <concepts>

#include <coinfold/conversions/internal/img_lld.h>

namespace coinfold::decimal {

namespace {

// The image of v at either width as image_decimal gives it: laid out with a blank in front,
// which is dropped when the image begins with a blank or a sign of its own.
template <std::signed_integral Int, class Length, class Set>
std::string point_image(Int v, int scale, Length image_length, Set set_image) {
  const int aft = scale > 1 ? scale : 1;
  std::string s(static_cast<std::size_t>(image_length(v, scale, 1, aft, 0)) + 1, ' ');
  int p = 1;
  set_image(v, s.data(), p, scale, 1, aft, 0);
  if (s[1] == ' ' || s[1] == '-') s.erase(0, 1);
  return s;
}

}  // namespace

std::string image_decimal(std::int32_t v, int scale) {
  return point_image(
      v, scale, [](auto... a) { return image_length_decimal(a...); },
      [](auto... a) { set_image_decimal(a...); });
}

std::string image_long_long_decimal(std::int64_t v, int scale) {
  return point_image(v, scale, image_length_long_long_decimal, set_image_long_long_decimal);
}

}  // namespace coinfold::decimal
