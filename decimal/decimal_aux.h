// Decimal fields: a scaled integer written as one field on a text file, or
// filling a string exactly.
#pragma once

#include <cstdint>
#include <span>

#include <coinfold/text_io/text_io.h>

namespace coinfold::decimal {

// Layout widths of the text operations, 0 .. 255.
using field = int;
inline constexpr field field_last = 255;

void put_dec(text_io::text_afcb* file, std::int32_t item, field fore, field aft, field exp,
             std::int32_t scale);
void put_lld(text_io::text_afcb* file, std::int64_t item, field fore, field aft, field exp,
             std::int32_t scale);

// Fills to, right-justified; Fore follows from its length.
void puts_dec(std::span<char> to, std::int32_t item, field aft, field exp, std::int32_t scale);
void puts_lld(std::span<char> to, std::int64_t item, field aft, field exp, std::int32_t scale);

}  // namespace coinfold::decimal
