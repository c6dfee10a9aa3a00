// The plain decimal image of a 32-bit value written straight from its digits, inline at the
// caller, for the layouts where no digit is dropped and the integer part fits in Fore.
#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <coinfold/conversions/integer_digits.h>
#include <coinfold/conversions/layout.h>
#include <coinfold/conversions/powers_of_ten.h>

namespace coinfold::decimal::image_fast {

// k characters c at q. The runs of a field are short: up to 32 characters take two overlapping
// fixed-size stores, cheaper than a call to memset, which only longer runs get.
[[gnu::always_inline]] inline void fill(char* q, char c, std::int64_t k) {
  if (k > 32) {
    std::memset(q, c, static_cast<std::size_t>(k));
  } else if (k >= 16) {
    char w[16];
    std::memset(w, c, 16);
    std::memcpy(q, w, 16);
    std::memcpy(q + k - 16, w, 16);
  } else if (k >= 8) {
    std::uint64_t w = 0x0101010101010101u * static_cast<unsigned char>(c);
    std::memcpy(q, &w, 8);
    std::memcpy(q + k - 8, &w, 8);
  } else if (k >= 4) {
    std::uint32_t w = 0x01010101u * static_cast<unsigned char>(c);
    std::memcpy(q, &w, 4);
    std::memcpy(q + k - 4, &w, 4);
  } else if (k > 0) {
    q[0] = c;
    q[k / 2] = c;
    q[k - 1] = c;
  }
}

[[gnu::always_inline]] inline void set_pair(char* q, std::uint32_t r) {
  std::memcpy(q, &integer_digits::pairs[2 * r], 2);
}

// u rounded to dropped fewer places, 1 <= dropped <= 9: five units of the first dropped place
// added, so that a dropped digit of 5 or more carries in, then the places dropped. u plus
// 5 * 10^8 must not wrap: true of every 32-bit magnitude, and of a 64-bit magnitude of at most
// ten digits. Each case divides by a constant, which takes a multiplication where a division
// by a power read from a table would take the processor's divider.
template <class U>
requires std::same_as<U, std::uint32_t> || std::same_as<U, std::uint64_t>
[[gnu::always_inline]] inline U round_off(U u, int dropped) {
  switch (dropped) {
    case 1:
      return (u + 5u) / 10u;
    case 2:
      return (u + 50u) / 100u;
    case 3:
      return (u + 500u) / 1000u;
    case 4:
      return (u + 5000u) / 10000u;
    case 5:
      return (u + 50000u) / 100000u;
    case 6:
      return (u + 500000u) / 1000000u;
    case 7:
      return (u + 5000000u) / 10000000u;
    case 8:
      return (u + 50000000u) / 100000000u;
    default:
      return (u + 500000000u) / 1000000000u;
  }
}

// The magnitude of v in unsigned arithmetic, which -2147483648 survives, without a branch on
// the sign: the sign changes from value to value, and a branch on it is mispredicted half the
// time. The shift gives all ones for a negative v (arithmetic in C++20).
[[gnu::always_inline]] inline std::uint32_t magnitude(std::int32_t v) {
  const auto sign = static_cast<std::uint32_t>(v >> 31);
  return (static_cast<std::uint32_t>(v) ^ sign) - sign;
}

// Digits of u, 1 for 0, from its bit width: 1233 / 4096 is just above log10(2).
[[gnu::always_inline]] inline int digit_count(std::uint32_t u) {
  const int guess = (static_cast<int>(std::bit_width(u | 1)) * 1233) >> 12;
  return guess + ((u | 1) >= powers_of_ten[static_cast<std::size_t>(guess)]);
}
[[gnu::always_inline]] inline int digit_count(std::uint64_t u) {
  const int guess = (static_cast<int>(std::bit_width(u | 1)) * 1233) >> 12;
  return guess + ((u | 1) >= powers_of_ten[static_cast<std::size_t>(guess)]);
}

// The plain form (Exp 0, whatever l.exp holds) for 0 <= scale <= 9: the same characters as the
// layout step, written where they belong. When the scale has more places than A, the magnitude is
// first rounded to A places: adding five units of the first dropped place carries into the kept
// places exactly when that digit is 5 or more, as the layout step rounds (away from zero; the sign
// is kept, also on a value that rounds to zero). The field is blanked with wide stores, the point
// and the zero places beyond the scale are set, and the digits of the magnitude go in from the last
// one, two at a time from the digit-pair table: the scale's digits after the point, the rest
// before it; an integer part wider than fore widens the field, as in the layout step. The
// magnitude is taken in unsigned arithmetic, which -2147483648 survives. Gives false, having
// written nothing, for any other scale, and, when Widen is false, for an integer part (with its
// sign) wider than fore: then the image would be longer than fore + 1 + A characters.
template <bool Widen = true>
[[gnu::always_inline]] inline bool set_plain(std::int32_t v, char* s, int& p, int scale, layout l) {
  int fore = l.fore;
  const int a = l.digits_after();
  if (scale < 0 || scale > 9) return false;
  std::uint32_t u = magnitude(v);
  const bool minus = v < 0;
  if (scale > a) {
    // u + 5 * 10^8 stays below 2^32.
    u = round_off(u, scale - a);
    scale = a;
  }
  // The digits before the point (at least the one "0") and the sign take fore, or more.
  // A widened field has no blanks: its digits and sign take every place before the point.
  const int room = fore - minus;
  bool widened = false;
  // Tested without a branch on the sign, which room depends on; a magnitude below 2^32 never
  // reaches 10^10, so the index may stop at the table's end.
  const int top = room + scale < 0 ? 0 : room + scale > 19 ? 19 : room + scale;
  if ((room < 1) | (u >= powers_of_ten[static_cast<std::size_t>(top)])) {
    if constexpr (!Widen) return false;
    const int whole = digit_count(u) - scale;
    fore = (whole > 1 ? whole : 1) + minus;
    widened = true;
  }

  char* q = s + p;
  p += fore + 1 + a;
  char* point = q + fore;
  if (!widened) fill(q, ' ', fore);
  *point = '.';
  fill(point + 1 + scale, '0', a - scale);
  char* e = point + 1 + scale;
  std::uint32_t x = u;
  int k = scale;
  for (; k >= 2; k -= 2) {
    std::uint32_t y = x / 100;
    e -= 2;
    set_pair(e, x - y * 100);
    x = y;
  }
  if (k == 1) {
    std::uint32_t y = x / 10;
    *--e = static_cast<char>('0' + (x - y * 10));
    x = y;
  }
  e = point;
  while (x >= 100) {
    std::uint32_t y = x / 100;
    e -= 2;
    set_pair(e, x - y * 100);
    x = y;
  }
  if (x >= 10) {
    e -= 2;
    set_pair(e, x);
  } else {
    *--e = static_cast<char>('0' + x);
  }
  // When fore has room for every integer part, the character before the digits is always in
  // the field and is set without a branch on the sign; otherwise a minus goes before the
  // digits and a plus leaves the first digit as it is.
  if (fore > 10 - scale) {
    e[-1] = minus ? '-' : ' ';
  } else {
    const auto mask = static_cast<unsigned char>(0u - static_cast<unsigned>(minus));
    char* at = e - (mask & 1);
    *at = static_cast<char>((static_cast<unsigned char>(*at) & ~mask) | ('-' & mask));
  }
  return true;
}

// The exponent form (Exp > 0) of the layout step, for any scale and layout.
// Out of line it takes the three ints: a layout passed by value would arrive packed in two
// registers, to be taken apart again at its entry.
void set_exponent_form(std::int32_t v, char* s, int& p, int scale, int fore, int aft, int exp);

}  // namespace coinfold::decimal::image_fast
