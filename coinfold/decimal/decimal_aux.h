// Decimal fields: a scaled integer written as one field on a text file or
// filling a string exactly, and read back from a file or a string.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include <coinfold/decimal/field.h>
#include <coinfold/text_io/text_io.h>

namespace coinfold::decimal {

void put_dec(text_io::text_afcb* file, std::int32_t item, field fore, field aft, field exp,
             std::int32_t scale);
void put_lld(text_io::text_afcb* file, std::int64_t item, field fore, field aft, field exp,
             std::int32_t scale);

// Fills to, right-justified; Fore follows from its length.
void puts_dec(std::span<char> to, std::int32_t item, field aft, field exp, std::int32_t scale);
void puts_lld(std::span<char> to, std::int64_t item, field aft, field exp, std::int32_t scale);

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

// Reads one literal from from after any blanks and sets last to the index of
// its last character, an index into from counted from 0. Whatever follows the
// literal is not looked at. An empty or all-blank from fails with end_error
// "a-tigeau:452" and leaves last alone; a from that does not begin with a
// literal fails with data_error "a-tideau:121" ("a-tideau:145" for gets_lld)
// after setting last to one below the position where the scan stopped,
// which is -1 when that is the first character.
std::int32_t gets_dec(std::string_view from, int& last, std::int32_t scale);
std::int64_t gets_lld(std::string_view from, int& last, std::int32_t scale);

}  // namespace coinfold::decimal
