#include <coinfold/conversions/internal/val_real.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include <coinfold/conversions/characters.h>
#include <coinfold/conversions/internal/exn_llf.h>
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
      i = scan_underscore_within(s, i, p, max, false);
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
      i = scan_underscore_within(s, i, p, max, true);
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
F scan_real_within(std::string_view s, int& p, int max) {
  runtime::reset_float_control();
  int start;
  const bool minus = scan_sign_within(s, p, max, start);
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

  x.k += scan_exponent_within(s, p, max, true);
  if (base == 10) {
    apply_power_of_ten(x.u, x.k);
  } else {
    x.u = x.u * exn_long_long_float(base, clamp_exponent(x.k));
  }
  if (bad_base) runtime::rcheck_04(unit, 363);
  return minus ? -x.u : x.u;
}

template <class F>
F scan_real(std::string_view s, int& p, int max) {
  return scan_real_within<F>(s, p, bounded_max(s, max));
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
template long double scan_real_within<long double>(std::string_view, int&, int);
template long double value_real<long double>(std::string_view);
long double scaled_value(long double v, std::int32_t scale) {
  return scale_by_ten(v, scale);
}
#endif
template soft_extended scan_real<soft_extended>(std::string_view, int&, int);
template soft_extended scan_real_within<soft_extended>(std::string_view, int&, int);
template soft_extended value_real<soft_extended>(std::string_view);
soft_extended scaled_value(soft_extended v, std::int32_t scale) {
  return scale_by_ten(v, scale);
}

}  // namespace coinfold::decimal
