#include <coinfold/conversions/internal/val_real.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include <coinfold/conversions/characters.h>
#include <coinfold/conversions/internal/exn_llf.h>
#include <coinfold/conversions/internal/plain_literal.h>
#include <coinfold/conversions/internal/val_util.h>
#include <coinfold/conversions/powers_of_ten.h>
#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/internal/float_control.h>

// Values are defined by the x87 80-bit format: a 64-bit significand, every
// step rounded to nearest. Another long double would give other values; the
// software format gives the same ones.
#if defined(COINFOLD_HOST_X87)
static_assert(std::numeric_limits<long double>::radix == 2 &&
                  std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "long double must be the x87 80-bit extended format");
#endif

// Each product and sum below is rounded on its own. x87 arithmetic has no
// fused multiply-add for GCC to contract into; clang is told not to, and a
// fast-math build, which may reassociate, is refused.
#if defined(__FAST_MATH__)
#error "the decimal scanners need strict floating-point evaluation"
#endif
#if defined(__clang__)
#pragma clang fp contract(off)
#endif

namespace coinfold::decimal {

namespace {

constexpr const char* unit = "s-valrea";

// 10^0 .. 10^22, each exact in the extended format.
constexpr int max_power = 22;
template <class F>
constexpr auto power_of_ten = [] {
  std::array<F, max_power + 1> t{};
  t[0] = F(1);
  for (int i = 1; i <= max_power; ++i) t[i] = t[i - 1] * F(10);
  return t;
}();

// The largest extended value below one half: (2^64 - 1) / 2^65.
template <class F>
constexpr F half = F(~std::uint64_t{0}) / (F(std::uint64_t{1} << 63) * F(4));

int extended_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The numeral read so far: u × base^k is its value once z, the zeros after
// the point not yet applied, are known to be followed by another digit.
template <class F>
struct numeral {
  F u = 0;
  std::int64_t k = 0;  // 64 bits: digit counts and a saturated exponent add up
  int a = 0;           // 1 after the point
  int z = 0;
};

// Decimal digits from i, which stands on one; gives the index after them.
template <class F>
int scan_digits(std::string_view s, int i, int& p, int max, numeral<F>& x) {
  for (;;) {
    const int d = s[i] - '0';
    ++i;
    if (d == 0 && x.a == 1) {
      ++x.z;
    } else {
      if (x.z > 0) {
        while (x.z > max_power) {
          x.u = x.u * power_of_ten<F>[max_power];
          x.z -= max_power;
          x.k -= max_power;
        }
        x.u = x.u * power_of_ten<F>[x.z];
        x.k -= x.z;
        x.z = 0;
      }
      x.u = x.u * 10;
      x.u = x.u + d;
      x.k -= x.a;
    }
    if (i > max) return i;
    if (s[i] == '_') {
      i = scan_underscore(s, i, p, max, false);
    } else if (!is_digit(s[i])) {
      return i;
    }
  }
}

// The based numeral whose base x.u has been read; i stands on its opening
// "#" or ":". Gives the index past the closing one.
template <class F>
int scan_based(std::string_view s, int i, int& p, int max, numeral<F>& x, F& base, bool& bad_base) {
  const char c = s[i];
  if (x.u < 2 || x.u > 16) {
    bad_base = true;
    base = 16;
  } else {
    base = x.u;
  }
  x.u = 0;
  ++i;
  if (s[i] == '.') {
    x.a = 1;
    ++i;
  }
  for (;;) {
    if (i > max) runtime::rcheck_04(unit, 224);
    const int v = extended_digit(s[i]);
    if (v < 0) runtime::rcheck_04(unit, 238);
    if (v == 0 && x.a == 1) {
      ++x.z;
    } else {
      if (x.z > 0) {
        x.u = x.u * exn_long_long_float(base, x.z);
        x.k -= x.z;
        x.z = 0;
      }
      if (v >= base) {
        bad_base = true;
      } else {
        x.k -= x.a;
        x.u = x.u * base;
        x.u = x.u + v;
      }
    }
    if (++i > max) runtime::rcheck_04(unit, 272);
    if (s[i] == '_') {
      i = scan_underscore(s, i, p, max, true);
      continue;
    }
    if (s[i] == '.' && x.a == 0) {
      x.a = 1;
      if (++i > max) runtime::rcheck_04(unit, 287);
    }
    if (s[i] == c) return i + 1;
  }
}

// Zero, an infinity and a NaN stay what they are under further steps;
// stopping there bounds the loops for any exponent.
template <class F>
bool settled(F u) {
  using std::isfinite;
  return u == 0 || !isfinite(u);
}

template <class F>
void apply_power_of_ten(F& u, std::int64_t k) {
  while (k > max_power) {
    if (settled(u)) return;
    u = u * power_of_ten<F>[max_power];
    k -= max_power;
  }
  if (k > 0) u = u * power_of_ten<F>[k];
  while (k < -max_power) {
    if (settled(u)) return;
    u = u / power_of_ten<F>[max_power];
    k += max_power;
  }
  if (k < 0) u = u / power_of_ten<F>[-k];
}

// Beyond the 32-bit range every base of 2 .. 16 overflows or vanishes alike.
std::int32_t clamp_exponent(std::int64_t k) {
  constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(k < lo ? lo : k > hi ? hi : k);
}

bool is_digit_at(std::string_view s, int i, int max) {
  return i <= max && is_digit(s[i]);
}

}  // namespace

template <class F>
F scan_real(std::string_view s, int& p, int max) {
  runtime::reset_float_control();
  max = bounded_max(s, max);
  int start;
  const bool minus = scan_sign(s, p, max, start);
  int i = p;
  p = start;

  numeral<F> x;
  if (is_digit(s[i])) {
    i = scan_digits(s, i, p, max, x);
  } else if (s[i] != '.' || !is_digit_at(s, i + 1, max)) {
    runtime::rcheck_04(unit, 186);
  }

  F base = 10;
  bool bad_base = false;
  if (i < max && (s[i] == '#' || s[i] == ':')) {
    p = scan_based(s, i, p, max, x, base, bad_base);
  } else {
    x.a = 1;
    if (i <= max && s[i] == '.') {
      ++i;
      if (is_digit_at(s, i, max)) i = scan_digits(s, i, p, max, x);
    }
    p = i;
  }

  x.k += scan_exponent(s, p, max, true);
  if (base == 10) {
    apply_power_of_ten(x.u, x.k);
  } else {
    x.u = x.u * exn_long_long_float(base, clamp_exponent(x.k));
  }
  if (bad_base) runtime::rcheck_04(unit, 363);
  return minus ? -x.u : x.u;
}

template <class F>
F value_real(std::string_view s) {
  int p = 0;
  const F v = scan_real<F>(s, p, static_cast<int>(s.size()) - 1);
  scan_trailing_blanks(s, p);
  return v;
}

namespace {

template <class F>
F scale_by_ten(F v, std::int32_t scale) {
  F w = v * exn_long_long_float(F(10), scale);
  if (w < 0) {
    w = w - half<F>;
  } else {
    w = w + half<F>;
  }
  return w;
}

}  // namespace

#if defined(COINFOLD_HOST_X87)
template long double scan_real<long double>(std::string_view, int&, int);
template long double value_real<long double>(std::string_view);
long double scaled_value(long double v, std::int32_t scale) {
  return scale_by_ten(v, scale);
}
#endif
template soft_extended scan_real<soft_extended>(std::string_view, int&, int);
template soft_extended value_real<soft_extended>(std::string_view);
soft_extended scaled_value(soft_extended v, std::int32_t scale) {
  return scale_by_ten(v, scale);
}

namespace plain {

// Below 2^64 the digits accumulate exactly in scan_real, so u is the whole
// number n of the digits and the division by 10^places and the product by
// 10^scale round once each: relative errors of 2^-64 that move a result T of
// at most 2^60 by less than 1/8. Adding H then stays within (T, T + 1) (or
// (-T - 1, -T)), so the truncation gives back exactly T.
plain_numeral read_plain_numeral_loop(const char* first, const char* last,
                                      std::int32_t scale) noexcept {
  constexpr plain_numeral refused{0, 0, numeral_outcome::refused, 0, false, false};
  if (scale < 0 || scale > max_scale) return refused;
  // A numeral that runs to a limit of the length is refused there.
  const bool cut = static_cast<std::uint64_t>(last - first) > UINT32_MAX;
  if (cut) last = first + UINT32_MAX;
  const char* i = first;
  const bool minus = i != last && *i == '-';
  if (i != last && (minus || *i == '+')) ++i;

  std::uint64_t n = 0;
  int digits = 0;
  for (; i != last && is_digit(*i); ++i, ++digits) {
    if (n > factor_bound.v[1]) return refused;
    n = n * 10 + static_cast<unsigned>(*i - '0');
  }
  const int whole = digits;
  const char* point = nullptr;
  int places = 0;  // digits after the point, trailing zeros not counted
  if (i != last && *i == '.') {
    point = i;
    int zeros = 0;
    for (++i; i != last && is_digit(*i); ++i, ++digits) {
      if (*i == '0') {
        ++zeros;
        continue;
      }
      if (zeros >= scale - places) return refused;
      places += zeros + 1;
      if (n > factor_bound.v[zeros + 1]) return refused;
      n = n * powers_of_ten[zeros + 1] + static_cast<unsigned>(*i - '0');
      zeros = 0;
    }
  }
  if (digits == 0) return refused;
  if (i != last) {
    const char c = *i;
    if (c == '_' || c == '#' || c == ':' || c == 'E' || c == 'e') return refused;
  }

  if (n > factor_bound.v[scale - places] || (cut && i == last)) return refused;
  const auto t = static_cast<std::int64_t>(n * powers_of_ten[scale - places]);
  return {minus ? -t : t,
          static_cast<std::uint32_t>(i - first),
          i == last ? numeral_outcome::at_end : numeral_outcome::read,
          point != nullptr ? places_read(i - point - 1) : std::uint8_t{0},
          point != nullptr,
          whole != 0};
}

}  // namespace plain

}  // namespace coinfold::decimal
