// Decimal digits of whole numbers, shared by the integer and decimal images and by the
// inline image path of img_fast.h.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstring>

namespace coinfold::decimal::integer_digits {

// "00" "01" ... "99": two digits per division.
inline constexpr auto pairs = [] {
  std::array<char, 200> t{};
  for (std::size_t i = 0; i < 100; ++i) {
    t[2 * i] = static_cast<char>('0' + i / 10);
    t[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return t;
}();

// The digits work on the non-positive value t, so that the most negative
// value needs no negation.
template <std::signed_integral Int>
int count(Int t) {
  int n = 1;
  for (; t <= -10; t /= 10) ++n;
  return n;
}

// Writes the digits of -t so that they end just before end.
template <std::signed_integral Int>
void set_before(Int t, char* end) {
  while (t <= -100) {
    int r = static_cast<int>(-(t % 100));
    t /= 100;
    end -= 2;
    std::memcpy(end, &pairs[2 * static_cast<std::size_t>(r)], 2);
  }
  int r = static_cast<int>(-t);
  if (r >= 10) {
    std::memcpy(end - 2, &pairs[2 * static_cast<std::size_t>(r)], 2);
  } else {
    end[-1] = static_cast<char>('0' + r);
  }
}

// "-" for a negative v, then the digits of abs(v), appended at s[p].
template <std::signed_integral Int>
void set_image(Int v, char* s, int& p) {
  Int t = v;
  if (v >= 0) {
    t = -v;
  } else {
    s[p++] = '-';
  }
  p += count(t);
  set_before(t, s + p);
}

}  // namespace coinfold::decimal::integer_digits
