// Decimal fields: a scaled integer written as one field on a text file or
// filling a string exactly, and read back from a file or a string.
#pragma once

#include <cstdint>

#include <coinfold/conversions/decimal_strings.h>
#include <coinfold/conversions/field.h>

namespace coinfold::text_io {
class text_afcb;
}

namespace coinfold::decimal {

// The string forms (puts_dec, puts_lld, gets_dec, gets_lld) are declared in
// decimal_strings.h and live in the conversions: they link without the text
// files.

void put_dec(text_io::text_afcb* file, std::int32_t item, field fore, field aft, field exp,
             std::int32_t scale);
void put_lld(text_io::text_afcb* file, std::int64_t item, field fore, field aft, field exp,
             std::int32_t scale);

// Reads one field from file and returns its value in units of 10^-scale.
// Width 0 is free format: blanks and line terminators are skipped, then the
// longest run of characters that can form a literal is taken, and it must
// be one literal whole (data_error "a-tigeau:59" otherwise, also when it is
// longer than 255 characters). A width above 0 takes that many characters,
// fewer at a line terminator or the end of the file, and after the literal
// the field may hold only blanks (data_error "a-tigeau:64"). A text that is
// not a literal fails with the scan's constraint_error. Characters taken stay
// taken when the call fails.
std::int32_t get_dec(text_io::text_afcb* file, field width, std::int32_t scale);
std::int64_t get_lld(text_io::text_afcb* file, field width, std::int32_t scale);

}  // namespace coinfold::decimal
