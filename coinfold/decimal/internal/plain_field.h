// The plain field of free-format input, taken inline in the field readers.
#pragma once

#include <cstddef>
#include <cstdint>

#include <coinfold/conversions/internal/plain_literal.h>
#include <coinfold/text_io/internal/field_access.h>
#include <coinfold/text_io/text_io.h>

namespace coinfold::decimal {

// The first try of load_real_value (float_aux.h), inline in the readers: the field at the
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
