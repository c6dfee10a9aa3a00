// The plain decimal image of a 32-bit value written straight from its digits, inline at the
// caller, for the layouts where no digit is dropped and the integer part fits in Fore.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <coinfold/decimal/integer_digits.h>

namespace coinfold::decimal::image_fast {

// k characters c at q. The runs of a field are short: up to 16 characters take two overlapping
// fixed-size stores, cheaper than a call to memset, which only longer runs get.
[[gnu::always_inline]] inline void fill(char* q, char c, std::int64_t k) {
  if (k > 16) {
    std::memset(q, c, static_cast<std::size_t>(k));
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

inline constexpr std::uint64_t powers_of_ten[10] = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

// The plain form (Exp 0) for 0 <= scale <= 9 and scale <= A, when the integer part fits in
// fore: the same characters as the layout step, written where they belong. The field is first
// blanked with wide stores, the point and the zero places beyond the scale are set, and the
// digits of the magnitude go in from the last one, two at a time from the digit-pair table:
// the scale's digits after the point, the rest before it. The magnitude is taken in unsigned
// arithmetic, which -2147483648 survives. Gives false, having written nothing, for any other
// layout or value.
[[gnu::always_inline]] inline bool set_plain(std::int32_t v, char* s, int& p, int scale, int fore,
                                             int aft) {
  const int a = aft > 1 ? aft : 1;
  if (scale < 0 || scale > 9 || scale > a) return false;
  const std::uint32_t u =
      v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
  const bool minus = v < 0;
  // The digits before the point (at least the one "0") and the sign must fit in fore.
  const int room = fore - minus;
  if (room < 1 || (room + scale < 10 && u >= powers_of_ten[room + scale])) return false;

  char* q = s + p;
  p += fore + 1 + a;
  char* point = q + fore;
  fill(q, ' ', fore);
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
  // the field and is set without a branch on the sign.
  if (fore > 10 - scale) {
    e[-1] = minus ? '-' : ' ';
  } else if (minus) {
    e[-1] = '-';
  }
  return true;
}

}  // namespace coinfold::decimal::image_fast
