// The exact image of a 64-bit scaled integer laid out by fore, aft and exp.
#pragma once

#include <cstdint>
#include <string>

namespace coinfold::decimal {

// Appends the image of v * 10**-scale at s[p], laid out by fore, aft and exp, and
// advances p. The caller provides room for image_length_long_long_decimal characters.
void set_image_long_long_decimal(std::int64_t v, char* s, int& p, int scale, int fore, int aft,
                                 int exp);

// The image with fore 1, aft max(1, scale) and no exponent, always starting with a blank
// or "-".
std::string image_long_long_decimal(std::int64_t v, int scale);

// The number of characters set_image_long_long_decimal appends for these arguments.
std::int64_t image_length_long_long_decimal(std::int64_t v, int scale, int fore, int aft,
                                            int exp) noexcept;

}  // namespace coinfold::decimal
