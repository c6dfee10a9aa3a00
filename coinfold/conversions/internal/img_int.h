// The image of a 32- or 64-bit integer: its sign and decimal digits, as text.
#pragma once

#include <cstdint>
#include <string>

namespace coinfold::decimal {

// Appends "-" for a negative v, then the digits of abs(v), at s[p]; advances p.
// Writes at most 11 characters for 32 bits, 20 for 64.
void set_image_integer(std::int32_t v, char* s, int& p);
void set_image_long_long_integer(std::int64_t v, char* s, int& p);

// The digit string of v: a blank or "-", then the digits of abs(v).
std::string image_integer(std::int32_t v);
std::string image_long_long_integer(std::int64_t v);

}  // namespace coinfold::decimal
