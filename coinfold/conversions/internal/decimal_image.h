// The decimal image at either width, chosen by the value's type: the one set of calls through
// which the field, string and money layers lay out an image and measure it.
#pragma once

#include <cstdint>

#include <coinfold/conversions/internal/img_dec.h>
#include <coinfold/conversions/internal/img_lld.h>
#include <coinfold/conversions/layout.h>

namespace coinfold::decimal {

// The 32-bit image through the inline image path, the 64-bit image through its own routine.
[[gnu::always_inline]] inline void set_image(std::int32_t v, char* s, int& p, int scale, layout l) {
  set_image_decimal(v, s, p, scale, l);
}
inline void set_image(std::int64_t v, char* s, int& p, int scale, layout l) {
  set_image_long_long_decimal(v, s, p, scale, l.fore, l.aft, l.exp);
}

// The number of characters set_image appends.
[[gnu::always_inline]] inline std::int64_t image_length(std::int32_t v, int scale, layout l) {
  return image_length_decimal(v, scale, l);
}
inline std::int64_t image_length(std::int64_t v, int scale, layout l) {
  return image_length_long_long_decimal(v, scale, l.fore, l.aft, l.exp);
}

}  // namespace coinfold::decimal
