// The free-format loader of numeric fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include <coinfold/conversions/plain_literal.h>
#include <coinfold/text_io/text_io.h>
#include <coinfold/text_io/text_io_take.h>

namespace coinfold::decimal {

// Skips blanks and line terminators, then takes the longest run of
// characters that can begin a numeric literal (sign, digits, point, based
// digits, exponent), deciding each step on one character of look-ahead. It
// never fails on bad text: the character that stops it stays in the file.
// buf and ptr as for the loaders of generic_aux.
void load_real(text_io::text_afcb* file, std::span<char> buf, int& ptr);

// load_real, and when the field taken is a plain numeral (sign, digits,
// point, digits) that the stream's buffer held whole, with no more places
// than scale and at most 2^60 at scale, whose value at scale lies in
// [lo, hi]: that value, as the scan would give it, and true. The field's
// characters are then counted in ptr but not stored in buf. Fields like that
// are most fields, and one pass over their characters both takes and reads
// them.
bool load_real_value(text_io::text_afcb* file, std::span<char> buf, int& ptr, std::int32_t scale,
                     std::int64_t lo, std::int64_t hi, std::int64_t& value);

// The first try of load_real_value, inline in the readers: the field at the
// file's position when it is a plain numeral that the stream's buffer holds
// whole, of at most room characters, whose value at scale lies in [lo, hi].
// It is then taken and counted as load_real would take it, and true comes
// back with its value. False, with nothing changed, for anything else.
[[gnu::always_inline]] inline bool take_plain_field(text_io::text_afcb* file, std::size_t room,
                                                    std::int32_t scale, std::int64_t lo,
                                                    std::int64_t hi, std::int64_t& value) {
  auto plain_extent = [&](const char* first, const char* last) __attribute__((always_inline)) {
    const plain::plain_numeral r = plain::read_plain_numeral(first, last, scale);
    if (r.outcome != plain::numeral_outcome::read || r.length > room || r.value < lo ||
        r.value > hi)
      return text_io::take_undecided;
    value = r.value;
    return std::size_t{r.length};
  };
  return text_io::take_buffered_field(file, plain_extent).data() != nullptr;
}

}  // namespace coinfold::decimal
