// The free-format loader of numeric fields.
#pragma once

#include <cstdint>
#include <span>

namespace coinfold::text_io {
class field_reading;
}

namespace coinfold::decimal {

// Skips blanks and line terminators, then takes the longest run of
// characters that can begin a numeric literal (sign, digits, point, based
// digits, exponent), deciding each step on one character of look-ahead. It
// never fails on bad text: the character that stops it stays in the file.
// buf and ptr as for the loaders of generic_aux.
void load_real(text_io::field_reading& in, std::span<char> buf, int& ptr);

// load_real, and when the field taken is a plain numeral (sign, digits,
// point, digits) that the stream's buffer held whole, with no more places
// than scale and at most 2^60 at scale, whose value at scale lies in
// [lo, hi]: that value, as the scan would give it, and true. The field's
// characters are then counted in ptr but not stored in buf. Fields like that
// are most fields, and one pass over their characters both takes and reads
// them.
bool load_real_value(text_io::field_reading& in, std::span<char> buf, int& ptr, std::int32_t scale,
                     std::int64_t lo, std::int64_t hi, std::int64_t& value);

}  // namespace coinfold::decimal
