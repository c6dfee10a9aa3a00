// Decimal fields: a scaled integer written as one field on a text file or
// filling a string exactly, and read back from a file or a string.
#pragma once

#include <concepts>
#include <cstdint>

#include <coinfold/conversions/decimal_strings.h>
#include <coinfold/conversions/field.h>

namespace coinfold::text_io {
class text_afcb;
}

namespace coinfold::decimal {

// The string forms (puts_decimal, gets_decimal and their 32- and 64-bit names)
// are declared in decimal_strings.h and live in the conversions: they link
// without the text files.

// The file forms at either width, one template each; put_dec, put_lld,
// get_dec and get_lld below are the same calls.
template <std::signed_integral Int>
void put_decimal(text_io::text_afcb* file, Int item, int fore, int aft, int exp,
                 std::int32_t scale);
extern template void put_decimal<std::int32_t>(text_io::text_afcb*, std::int32_t, int, int, int,
                                               std::int32_t);
extern template void put_decimal<std::int64_t>(text_io::text_afcb*, std::int64_t, int, int, int,
                                               std::int32_t);

inline void put_dec(text_io::text_afcb* file, std::int32_t item, field fore, field aft, field exp,
                    std::int32_t scale) {
  put_decimal<std::int32_t>(file, item, fore, aft, exp, scale);
}
inline void put_lld(text_io::text_afcb* file, std::int64_t item, field fore, field aft, field exp,
                    std::int32_t scale) {
  put_decimal<std::int64_t>(file, item, fore, aft, exp, scale);
}

// Reads one field from file and returns its value in units of 10^-scale.
// Width 0 is free format: blanks and line terminators are skipped, then the
// longest run of characters that can form a literal is taken, and it must
// be one literal whole (data_error "a-tigeau:59" otherwise, also when it is
// longer than 255 characters). A width above 0 takes that many characters,
// fewer at a line terminator or the end of the file, and after the literal
// the field may hold only blanks (data_error "a-tigeau:64"). A text that is
// not a literal fails with the scan's constraint_error. Characters taken stay
// taken when the call fails.
template <std::signed_integral Int>
Int get_decimal(text_io::text_afcb* file, int width, std::int32_t scale);
extern template std::int32_t get_decimal<std::int32_t>(text_io::text_afcb*, int, std::int32_t);
extern template std::int64_t get_decimal<std::int64_t>(text_io::text_afcb*, int, std::int32_t);

inline std::int32_t get_dec(text_io::text_afcb* file, field width, std::int32_t scale) {
  return get_decimal<std::int32_t>(file, width, scale);
}
inline std::int64_t get_lld(text_io::text_afcb* file, field width, std::int32_t scale) {
  return get_decimal<std::int64_t>(file, width, scale);
}

}  // namespace coinfold::decimal
