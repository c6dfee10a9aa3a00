// Decimal fields in strings: a scaled integer filling a string exactly, and
// read back from one. They need no text file.
#pragma once

#include <climits>
#include <concepts>
#include <cstdint>
#include <span>
#include <string_view>

#include <coinfold/conversions/field.h>
#include <coinfold/conversions/img_fast.h>
#include <coinfold/conversions/layout.h>

namespace coinfold::decimal {

// The string forms at either width, one template each; the 32- and 64-bit names below are
// the same calls.
//
// puts_decimal fills to, right-justified; Fore follows from its length. Anything it cannot
// lay out inline at the caller goes out of line (puts_general), with nothing written.
template <std::signed_integral Int>
void puts_general(std::span<char> to, Int item, int aft, int exp, std::int32_t scale);
extern template void puts_general<std::int32_t>(std::span<char>, std::int32_t, int, int,
                                                std::int32_t);
extern template void puts_general<std::int64_t>(std::span<char>, std::int64_t, int, int,
                                                std::int32_t);

// The 32-bit plain form at Scale 0 .. 9 is laid out inline at the caller when its integer part
// and sign fit; anything else, a failure among it, goes out of line with nothing written.
template <std::signed_integral Int>
[[gnu::always_inline]] inline void puts_decimal(std::span<char> to, Int item, int aft, int exp,
                                                std::int32_t scale) {
  if constexpr (sizeof(Int) == 4) {
    layout l{0, aft, exp};
    const int a = l.digits_after();
    if (exp <= 0 && scale >= 0 && scale <= 9 && to.size() <= INT_MAX &&
        static_cast<int>(to.size()) - a - 1 >= 1) {
      l.fore = static_cast<int>(to.size()) - a - 1;
      int p = 0;
      if (image_fast::set_plain<false>(item, to.data(), p, scale, l)) return;
    }
  }
  puts_general<Int>(to, item, aft, exp, scale);
}

// Reads one literal from from after any blanks and sets last to the index of
// its last character, an index into from counted from 0. Whatever follows the
// literal is not looked at. An empty or all-blank from fails with end_error
// "a-tigeau:452" and leaves last alone; a from that does not begin with a
// literal fails with data_error "a-tideau:121" ("a-tideau:145" at 64 bits)
// after setting last to one below the position where the scan stopped,
// which is -1 when that is the first character.
template <std::signed_integral Int>
Int gets_decimal(std::string_view from, int& last, std::int32_t scale);
extern template std::int32_t gets_decimal<std::int32_t>(std::string_view, int&, std::int32_t);
extern template std::int64_t gets_decimal<std::int64_t>(std::string_view, int&, std::int32_t);

inline void puts_dec(std::span<char> to, std::int32_t item, field aft, field exp,
                     std::int32_t scale) {
  puts_decimal<std::int32_t>(to, item, aft, exp, scale);
}
inline void puts_lld(std::span<char> to, std::int64_t item, field aft, field exp,
                     std::int32_t scale) {
  puts_decimal<std::int64_t>(to, item, aft, exp, scale);
}
inline std::int32_t gets_dec(std::string_view from, int& last, std::int32_t scale) {
  return gets_decimal<std::int32_t>(from, last, scale);
}
inline std::int64_t gets_lld(std::string_view from, int& last, std::int32_t scale) {
  return gets_decimal<std::int64_t>(from, last, scale);
}

// The index of the first character of text that is not a blank; end_error
// "a-tigeau:452" when there is none.
int string_skip(std::string_view text);

}  // namespace coinfold::decimal
