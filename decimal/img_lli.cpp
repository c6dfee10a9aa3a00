#include "decimal/img_lli.h"

#include <array>
#include <cstring>

namespace coinfold::decimal {

namespace {

// "00" "01" ... "99": two digits per division.
constexpr auto pairs = [] {
  std::array<char, 200> t{};
  for (int i = 0; i < 100; ++i) {
    t[2 * i] = static_cast<char>('0' + i / 10);
    t[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return t;
}();

// The digits work on the non-positive value, so that -9223372036854775808 needs no negation.
int digit_count(std::int64_t t) {
  int n = 1;
  for (; t <= -10; t /= 10) ++n;
  return n;
}

// Writes the digits of -t so that they end just before end.
void set_digits_before(std::int64_t t, char* end) {
  while (t <= -100) {
    int r = static_cast<int>(-(t % 100));
    t /= 100;
    end -= 2;
    std::memcpy(end, &pairs[2 * r], 2);
  }
  int r = static_cast<int>(-t);
  if (r >= 10) {
    std::memcpy(end - 2, &pairs[2 * r], 2);
  } else {
    end[-1] = static_cast<char>('0' + r);
  }
}

}  // namespace

void set_image_long_long_integer(std::int64_t v, char* s, int& p) {
  std::int64_t t = v;
  if (v >= 0) {
    t = -v;
  } else {
    s[p++] = '-';
  }
  p += digit_count(t);
  set_digits_before(t, s + p);
}

std::string image_long_long_integer(std::int64_t v) {
  char buf[20];  // sign and 19 digits
  int p = 0;
  if (v >= 0) buf[p++] = ' ';
  set_image_long_long_integer(v, buf, p);
  return std::string(buf, static_cast<std::size_t>(p));
}

}  // namespace coinfold::decimal
