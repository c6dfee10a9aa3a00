// The layout step that every decimal image the inline paths leave goes through: a digit string
// (the sign, then the digits) laid out by Fore, Aft and Exp at a Scale.
#pragma once

#include <cstdint>

namespace coinfold::decimal {

// The 32-bit image of v * 10**-scale for every layout, appended at s[p]; advances p.
void set_image_decimal_laid_out(std::int32_t v, char* s, int& p, int scale, int fore, int aft,
                                int exp);

// The layout step shared by the 32- and 64-bit images: digs[0 .. nd-1] is a digit string
// (a blank or "-", then the digits without leading zeros), at most 20 characters.
void set_decimal_digits(const char* digs, int nd, char* s, int& p, int scale, int fore, int aft,
                        int exp);

// The number of characters set_decimal_digits appends for these arguments.
std::int64_t decimal_digits_length(const char* digs, int nd, int scale, int fore, int aft,
                                   int exp) noexcept;

}  // namespace coinfold::decimal
