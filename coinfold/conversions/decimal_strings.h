// Decimal fields in strings: a scaled integer filling a string exactly, and
// read back from one. They need no text file.
#pragma once

#include <climits>
#include <cstdint>
#include <span>
#include <string_view>

#include <coinfold/conversions/field.h>
#include <coinfold/conversions/img_fast.h>
#include <coinfold/conversions/layout.h>

namespace coinfold::decimal {

// Fills to, right-justified; Fore follows from its length.
void puts_lld(std::span<char> to, std::int64_t item, field aft, field exp, std::int32_t scale);

// puts_dec for every layout, out of line: the failures, the exponent form and the Scales
// outside 0 .. 9.
void puts_dec_general(std::span<char> to, std::int32_t item, int aft, int exp, std::int32_t scale);

// puts_dec's plain form at Scale 0 .. 9 is laid out inline at the caller when its integer part and
// sign fit; anything else, a failure among it, goes out of line with nothing written.
inline void puts_dec(std::span<char> to, std::int32_t item, field aft, field exp,
                     std::int32_t scale) {
  const int a = layout{0, aft, exp}.digits_after();
  if (exp <= 0 && scale >= 0 && scale <= 9 && to.size() <= INT_MAX &&
      static_cast<int>(to.size()) - a - 1 >= 1) {
    int p = 0;
    if (image_fast::set_plain<false>(item, to.data(), p, scale,
                                     layout{static_cast<int>(to.size()) - a - 1, aft, exp}))
      return;
  }
  puts_dec_general(to, item, aft, exp, scale);
}

// Reads one literal from from after any blanks and sets last to the index of
// its last character, an index into from counted from 0. Whatever follows the
// literal is not looked at. An empty or all-blank from fails with end_error
// "a-tigeau:452" and leaves last alone; a from that does not begin with a
// literal fails with data_error "a-tideau:121" ("a-tideau:145" for gets_lld)
// after setting last to one below the position where the scan stopped,
// which is -1 when that is the first character.
std::int32_t gets_dec(std::string_view from, int& last, std::int32_t scale);
std::int64_t gets_lld(std::string_view from, int& last, std::int32_t scale);

// The index of the first character of text that is not a blank; end_error
// "a-tigeau:452" when there is none.
int string_skip(std::string_view text);

}  // namespace coinfold::decimal
