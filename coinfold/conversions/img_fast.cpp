#include <coinfold/conversions/img_fast.h>

namespace coinfold::decimal::image_fast {

// The exponent form of the layout step, from the magnitude's digits. The magnitude is first
// scaled to ten digits (a zero stays zero), so that the digits kept, A + 1 of them and at most
// ten, and the places rounded away follow from the layout alone and not from the value: the
// branches and the rounding's divisor are the same for every value of a layout. The kept
// digits are the scaled magnitude rounded once (five units of the first dropped place added,
// so that a dropped 5 or more carries in, away from zero); the digits past the tenth can only
// be zeros; a carry out of the first digit (9.995 to 10.00) moves the exponent up by one.
void set_exponent_form(std::int32_t v, char* s, int& p, int scale, int fore, int aft, int exp) {
  const layout l{fore, aft, exp};
  const std::int64_t a = l.digits_after();
  const std::uint32_t m = magnitude(v);
  const bool minus = v < 0;
  const int k = digit_count(m);
  std::int64_t x = m == 0 ? 0 : std::int64_t{k} - 1 - scale;
  std::uint64_t u = std::uint64_t{m} * powers_of_ten[10 - k];
  const int kept = a + 1 < 10 ? static_cast<int>(a) + 1 : 10;  // digits of u written
  if (kept < 10) {
    u = round_off(u, 10 - kept);
    if (u == powers_of_ten[kept]) {
      u /= 10;  // 10.00 is 1.000 with the next exponent
      ++x;
    }
  }
  char* q = s + p;
  // The blanks and the sign, max(fore - 1, minus) characters, with no branch on the sign,
  // which changes from value to value: the character before the first digit is set to the
  // sign or a blank, or, when there is none, the first digit's place is, and the digit then
  // takes it.
  const std::int64_t least = minus ? 1 : 0;
  const std::int64_t lead = l.fore - std::int64_t{1} > least ? l.fore - std::int64_t{1} : least;
  fill(q, ' ', lead);
  q[lead > 0 ? lead - 1 : 0] = minus ? '-' : ' ';
  q += lead;
  // The first digit, the point and A places: zeros, then the kept digits after the first,
  // two at a time from the last.
  q[1] = '.';
  fill(q + 2, '0', a);
  char* e = q + 1 + kept;  // just past the last kept digit, counting the point
  int i = 1;
  for (; i + 1 < kept; i += 2) {
    const std::uint64_t y = u / 100;
    e -= 2;
    set_pair(e, static_cast<std::uint32_t>(u - y * 100));
    u = y;
  }
  if (i < kept) {
    const std::uint64_t y = u / 10;
    *--e = static_cast<char>('0' + (u - y * 10));
    u = y;
  }
  q[0] = static_cast<char>('0' + u);
  q += 2 + a;
  *q++ = 'E';
  *q++ = x < 0 ? '-' : '+';
  const std::uint64_t ax =
      x < 0 ? 0 - static_cast<std::uint64_t>(x) : static_cast<std::uint64_t>(x);
  // The exponent of a 32-bit value has one or two digits unless the Scale is far from zero.
  const int digits = ax < 10 ? 1 : ax < 100 ? 2 : digit_count(ax);
  const std::int64_t zeros = std::int64_t{l.exp} - 1 - digits;
  if (zeros > 0) {
    fill(q, '0', zeros);
    q += zeros;
  }
  if (digits == 1) {
    *q = static_cast<char>('0' + ax);
  } else if (digits == 2) {
    set_pair(q, static_cast<std::uint32_t>(ax));
  } else {
    e = q + digits;
    for (std::uint64_t t = ax;; t /= 10) {
      *--e = static_cast<char>('0' + t % 10);
      if (t < 10) break;
    }
  }
  q += digits;
  p = static_cast<int>(q - s);
}

}  // namespace coinfold::decimal::image_fast
