#include <coinfold/conversions/internal/img_dec.h>

#include <cstring>

#include <coinfold/conversions/integer_digits.h>
#include <coinfold/conversions/internal/img_int.h>
#include <coinfold/conversions/internal/img_lli.h>

namespace coinfold::decimal {

namespace {

// The digit string being laid out, at d[1 .. n] so that positions read as the digit string's.
// f .. l are the significant digits still to be written, n of them; b is the number of
// digits before the point, 64-bit because scale may be any int.
struct digits {
  char* d;
  int f;
  int l;
  int n;
  std::int64_t b;
  bool minus;
  bool zero;
};

// Keeps the digits up to position r; the first dropped digit rounds away from zero.
void round(digits& g, std::int64_t r) {
  if (r >= g.l) return;
  if (r < g.f) {
    if (r == 1 && g.d[2] >= '5') {
      g.d[1] = '1';
    } else {
      g.d[1] = '0';
      g.zero = true;
    }
    ++g.b;
    g.f = g.l = g.n = 1;
    return;
  }
  int k = static_cast<int>(r);
  g.l = k;
  g.n = k - 1;
  if (g.d[k + 1] < '5') return;
  while (k >= 2 && g.d[k] == '9') g.d[k--] = '0';
  if (k >= 2) {
    ++g.d[k];
  } else {
    g.d[1] = '1';
    g.f = 1;
    ++g.n;
    ++g.b;
  }
}

int digit_count(std::int64_t x) {
  int e = 1;
  for (; x >= 10; x /= 10) ++e;
  return e;
}

using image_fast::fill;

// Runs are short (the money field has 15 characters), and a call to memcpy would cost more
// than the run: overlapping fixed-size moves cover any length without passing it.
[[gnu::always_inline]] inline void copy(char* q, const char* from, int k) {
  if (k >= 8) {
    for (int i = 0; i + 8 < k; i += 8) std::memcpy(q + i, from + i, 8);
    std::memcpy(q + k - 8, from + k - 8, 8);
  } else if (k >= 4) {
    std::memcpy(q, from, 4);
    std::memcpy(q + k - 4, from + k - 4, 4);
  } else if (k > 0) {
    q[0] = from[0];
    q[k / 2] = from[k / 2];
    q[k - 1] = from[k - 1];
  }
}

// Appends straight into the caller's buffer. Inlined whole into its caller, so that the
// position stays in a register while stores go through s.
class writer {
 public:
  writer(char* s, int p) : s_(s), q_(s + p) {}
  int p() const { return static_cast<int>(q_ - s_); }

  void set(char c) { *q_++ = c; }
  void set_blanks_and_sign(std::int64_t k, bool minus) {
    if (minus) {
      set_blanks(k - 1);
      set('-');
    } else {
      set_blanks(k);
    }
  }
  void set_digits(const digits& g, int i, int j) {
    if (i > j) return;
    copy(q_, g.d + i, j - i + 1);
    q_ += j - i + 1;
  }
  void set_zeroes(std::int64_t k) {
    if (k <= 0) return;
    fill(q_, '0', k);
    q_ += k;
  }
  void set_exponent(std::int64_t x) {
    int p = 0;
    // Near the ends of the scale range the exponent leaves 32 bits.
    if (x <= INT32_MAX) {
      set_image_integer(static_cast<std::int32_t>(x), q_, p);
    } else {
      set_image_long_long_integer(x, q_, p);
    }
    q_ += p;
  }

 private:
  void set_blanks(std::int64_t k) {
    if (k <= 0) return;
    fill(q_, ' ', k);
    q_ += k;
  }

  char* s_;
  char* q_;
};

// Counts what writer would append.
class counter {
 public:
  std::int64_t length() const { return n_; }

  void set(char) { ++n_; }
  void set_blanks_and_sign(std::int64_t k, bool minus) {
    if (minus) {
      n_ += k > 1 ? k : 1;
    } else if (k > 0) {
      n_ += k;
    }
  }
  void set_digits(const digits&, int i, int j) {
    if (j >= i) n_ += j - i + 1;
  }
  void set_zeroes(std::int64_t k) {
    if (k > 0) n_ += k;
  }
  void set_exponent(std::int64_t x) { n_ += digit_count(x); }

 private:
  std::int64_t n_ = 0;
};

template <class Out>
[[gnu::always_inline]] inline void set_plain(digits& g, Out& out, layout l, int scale) {
  const int fore = l.fore;
  const std::int64_t a = l.digits_after();
  round(g, g.l - (scale - a));
  if (g.b <= 0) {
    out.set_blanks_and_sign(fore - std::int64_t{1}, g.minus);
    out.set('0');
    out.set('.');
    // The leading zeros stop where the significant digits take their places; what is left
    // of the a places (when a exceeds scale) is filled after them.
    std::int64_t lead = -g.b < a - g.n ? -g.b : a - g.n;
    out.set_zeroes(lead);
    out.set_digits(g, g.f, g.l);
    out.set_zeroes(a - g.n - lead);
    return;
  }
  out.set_blanks_and_sign(fore - g.b, g.minus);
  if (g.n < g.b) {
    out.set_digits(g, g.f, g.l);
    out.set_zeroes(g.b - g.n);
    out.set('.');
    out.set_zeroes(a);
  } else {
    int before = static_cast<int>(g.b);
    out.set_digits(g, g.f, g.f + before - 1);
    out.set('.');
    out.set_digits(g, g.f + before, g.l);
    out.set_zeroes(a - (g.n - before));
  }
}

template <class Out>
[[gnu::always_inline]] inline void set_exponent_form(digits& g, Out& out, layout l) {
  const std::int64_t a = l.digits_after();
  out.set_blanks_and_sign(l.fore - std::int64_t{1}, g.minus);
  round(g, a + 2);
  out.set(g.d[g.f]);
  ++g.f;
  --g.n;
  out.set('.');
  if (g.n >= a) {
    out.set_digits(g, g.f, g.f + static_cast<int>(a) - 1);
  } else {
    out.set_digits(g, g.f, g.l);
    out.set_zeroes(a - g.n);
  }
  std::int64_t x = g.zero ? 0 : g.b - 1;
  out.set('E');
  out.set(x < 0 ? '-' : '+');
  if (x < 0) x = -x;
  out.set_zeroes(l.exp - std::int64_t{1} - digit_count(x));
  out.set_exponent(x);
}

// d[1 .. nd] is the digit string, and is changed by rounding.
template <class Out>
[[gnu::always_inline]] inline void lay_out(char* d, int nd, Out& out, int scale, layout l) {
  digits g;
  g.d = d;
  g.minus = d[1] == '-';
  g.zero = d[2] == '0';
  // Zero at a negative scale has no digits to shift: it reads "0.00" like any other zero,
  // not "000.00".
  if (g.zero && scale < 0) scale = 0;
  g.f = 2;
  g.l = nd;
  g.n = nd - 1;
  g.b = g.n - std::int64_t{scale};
  if (l.exp > 0) {
    set_exponent_form(g, out, l);
  } else {
    set_plain(g, out, l, scale);
  }
}

constexpr int digit_string_size = 20;

// d[1 .. ] receives the digit string of v; returns its length.
int set_digit_string(std::int32_t v, char* d) {
  int p = 1;
  if (v >= 0) d[p++] = ' ';
  set_image_integer(v, d, p);
  return p - 1;
}

}  // namespace

namespace image_fast {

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

}  // namespace image_fast

void set_image_decimal_laid_out(std::int32_t v, char* s, int& p, int scale, int fore, int aft,
                                int exp) {
  char d[1 + 11];  // d[0] unused, then the sign and 10 digits
  int nd = set_digit_string(v, d);
  writer out(s, p);
  lay_out(d, nd, out, scale, layout{fore, aft, exp});
  p = out.p();
}

void set_decimal_digits(const char* digs, int nd, char* s, int& p, int scale, int fore, int aft,
                        int exp) {
  char d[1 + digit_string_size];
  std::memcpy(d + 1, digs, static_cast<std::size_t>(nd));
  writer out(s, p);
  lay_out(d, nd, out, scale, layout{fore, aft, exp});
  p = out.p();
}

std::int64_t decimal_digits_length(const char* digs, int nd, int scale, int fore, int aft,
                                   int exp) noexcept {
  char d[1 + digit_string_size];
  std::memcpy(d + 1, digs, static_cast<std::size_t>(nd));
  counter out;
  lay_out(d, nd, out, scale, layout{fore, aft, exp});
  return out.length();
}

std::string image_decimal(std::int32_t v, int scale) {
  int aft = scale > 1 ? scale : 1;
  std::string s(static_cast<std::size_t>(image_length_decimal(v, scale, 1, aft, 0)) + 1, ' ');
  int p = 1;
  set_image_decimal(v, s.data(), p, scale, 1, aft, 0);
  if (s[1] == ' ' || s[1] == '-') s.erase(0, 1);
  return s;
}

}  // namespace coinfold::decimal
