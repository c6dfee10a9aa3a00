#include <coinfold/conversions/internal/layout_step.h>

#include <cstring>

#include <coinfold/conversions/img_fast.h>
#include <coinfold/conversions/integer_digits.h>
#include <coinfold/conversions/internal/img_int.h>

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

}  // namespace coinfold::decimal
