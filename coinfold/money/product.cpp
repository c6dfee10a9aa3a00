#include <coinfold/money/product.h>

namespace coinfold::money::detail {

namespace {

// Rounds the digits d[0 .. n) to their first keep digits, half away from
// zero, and gives the count of digits that remain (keep, or keep + 1 when
// the rounding carries into a new leading digit, which then is d[0] = 1).
// A keep of 0 or below leaves one digit, 0 or 1.
int round_digits(char* d, int n, int keep) noexcept {
  if (keep >= n) return n;
  if (keep < 0) {
    d[0] = '0';
    return 1;
  }
  const bool up = d[keep] >= '5';
  if (keep == 0) {
    d[0] = up ? '1' : '0';
    return 1;
  }
  if (!up) return keep;
  int i = keep - 1;
  while (i >= 0 && d[i] == '9') d[i--] = '0';
  if (i >= 0) {
    ++d[i];
    return keep;
  }
  for (int k = keep; k > 0; --k) d[k] = d[k - 1];
  d[0] = '1';
  return keep + 1;
}

}  // namespace

int write_wide_image(wide count, int scale, int aft, int exp, char* s) noexcept {
  const int places = aft > 0 ? aft : 1;
  wide_unsigned m = count < 0 ? wide_unsigned(0) - static_cast<wide_unsigned>(count)
                              : static_cast<wide_unsigned>(count);
  // The digits of the magnitude, most significant first, with room for a
  // carry.
  char d[48];
  int n = 0;
  do {
    d[n++] = static_cast<char>('0' + static_cast<int>(m % 10));
    m /= 10;
  } while (m != 0);
  for (int i = 0, j = n - 1; i < j; ++i, --j) {
    const char t = d[i];
    d[i] = d[j];
    d[j] = t;
  }
  int p = 0;
  if (count < 0) s[p++] = '-';
  if (exp == 0) {
    // digits * 10^-scale to places places: keep the digits down to 10^-places.
    int k = n;
    int have = count == 0 ? 0 : scale;  // places the digits carry
    if (have > places) {
      k = round_digits(d, n, n - (scale - places));
      have = places;
    }
    // Now d[0 .. k) * 10^-have, have <= places (possibly negative).
    const int integer = k - have;  // digits before the point
    if (integer <= 0) {
      s[p++] = '0';
    } else {
      for (int i = 0; i < integer; ++i) s[p++] = i < k ? d[i] : '0';
    }
    s[p++] = '.';
    for (int i = 0; i < places; ++i) {
      const int at = integer + i;  // index into d of this place
      s[p++] = at >= 0 && at < k && i < have ? d[at] : '0';
    }
    return p;
  }
  // The exponent form: one digit before the point, places after it.
  int e = 0;
  int k = n;
  if (count != 0) {
    e = n - 1 - scale;
    k = round_digits(d, n, places + 1);
    if (k > places + 1) {
      k = places + 1;
      ++e;
    }
  }
  s[p++] = d[0];
  s[p++] = '.';
  for (int i = 1; i <= places; ++i) s[p++] = i < k ? d[i] : '0';
  s[p++] = 'E';
  s[p++] = e < 0 ? '-' : '+';
  const unsigned magnitude = e < 0 ? 0u - static_cast<unsigned>(e) : static_cast<unsigned>(e);
  char digits[12];
  int q = 0;
  unsigned v = magnitude;
  do {
    digits[q++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  for (int z = q; z < exp - 1; ++z) s[p++] = '0';
  while (q > 0) s[p++] = digits[--q];
  return p;
}

}  // namespace coinfold::money::detail
