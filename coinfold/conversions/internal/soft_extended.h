// The x87 80-bit extended format in software, rounding bit for bit as the x87 under word 0x037F.
#pragma once

// 64-bit significand with an explicit integer bit, 15-bit exponent, a sign;
// every operation rounds once to nearest with ties to even, overflows to an
// infinity and underflows gradually through the denormals, all exceptions
// masked. NaNs follow the x87: an invalid operation gives the negative quiet
// "indefinite", a NaN operand comes out quiet, and of two NaNs the one with
// the larger significand wins. Operands are the encodings the arithmetic
// itself produces (no unnormals, pseudo-denormals or pseudo-NaNs).

#include <bit>
#include <cfloat>
#include <concepts>
#include <cstdint>

// Defined where the host's long double is the x87 format and its arithmetic
// the x87 itself.
#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
#define COINFOLD_HOST_X87 1
#endif

namespace coinfold::decimal {

class soft_extended {
 public:
  // +0.
  constexpr soft_extended() noexcept = default;

  // Every 64-bit integer is exact in a 64-bit significand; zero is +0.
  template <std::integral I>
  constexpr soft_extended(I n) noexcept {  // implicit, as the hardware loads an integer
    const bool minus = n < 0;
    std::uint64_t u =
        minus ? std::uint64_t{0} - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    if (u == 0) return;
    const int shift = std::countl_zero(u);
    m_ = u << shift;
    se_ = static_cast<std::uint16_t>((minus ? sign_bit_mask : 0) | (bias + 63 - shift));
  }

  // The value of an encoding: sign and exponent in the top 16 bits, then the
  // significand, as the hardware stores it in ten bytes.
  static constexpr soft_extended from_bits(std::uint16_t sign_exponent,
                                           std::uint64_t significand) noexcept {
    soft_extended v;
    v.se_ = sign_exponent;
    v.m_ = significand;
    return v;
  }
  constexpr std::uint16_t sign_exponent() const noexcept { return static_cast<std::uint16_t>(se_); }
  constexpr std::uint64_t significand() const noexcept { return m_; }

  static constexpr soft_extended infinity() noexcept { return from_bits(max_field, integer_bit); }
  static constexpr soft_extended indefinite() noexcept {
    return from_bits(sign_bit_mask | max_field, integer_bit | quiet_bit);
  }

  friend constexpr bool isnan(soft_extended v) noexcept {
    return v.field() == max_field && (v.m_ & ~integer_bit) != 0;
  }
  friend constexpr bool isinf(soft_extended v) noexcept {
    return v.field() == max_field && v.m_ == integer_bit;
  }
  friend constexpr bool isfinite(soft_extended v) noexcept { return v.field() != max_field; }
  friend constexpr bool signbit(soft_extended v) noexcept { return (v.se_ & sign_bit_mask) != 0; }

  constexpr soft_extended operator-() const noexcept {
    return from_bits(static_cast<std::uint16_t>(se_ ^ sign_bit_mask), m_);
  }
  constexpr soft_extended operator+() const noexcept { return *this; }

  friend constexpr soft_extended operator*(soft_extended a, soft_extended b) noexcept {
    std::uint64_t i = 0;
    std::uint64_t j = 0;
    std::uint64_t n = 0;
    if (a.whole(i) && b.whole(j) && !__builtin_mul_overflow(i, j, &n)) return soft_extended(n);
    if (isnan(a) || isnan(b)) return propagate(a, b);
    const auto sign = static_cast<std::uint16_t>((a.se_ ^ b.se_) & sign_bit_mask);
    if (isinf(a) || isinf(b)) {
      if (a.is_zero() || b.is_zero()) return indefinite();
      return from_bits(sign | max_field, integer_bit);
    }
    if (a.is_zero() || b.is_zero()) return from_bits(sign, 0);
    const unpacked x = a.unpack();
    const unpacked y = b.unpack();
    return round(sign, static_cast<u128>(x.m) * y.m, x.e + y.e, false);
  }

  friend constexpr soft_extended operator/(soft_extended a, soft_extended b) noexcept {
    if (isnan(a) || isnan(b)) return propagate(a, b);
    const auto sign = static_cast<std::uint16_t>((a.se_ ^ b.se_) & sign_bit_mask);
    if (isinf(a)) return isinf(b) ? indefinite() : from_bits(sign | max_field, integer_bit);
    if (isinf(b)) return from_bits(sign, 0);
    if (b.is_zero()) return a.is_zero() ? indefinite() : from_bits(sign | max_field, integer_bit);
    if (a.is_zero()) return from_bits(sign, 0);
    const unpacked x = a.unpack();
    const unpacked y = b.unpack();
    // A quotient of 65 or 66 bits, two more bits by long division, and the
    // remainder as the sticky bit.
    u128 q = (static_cast<u128>(x.m) << 64) / y.m;
    u128 r = (static_cast<u128>(x.m) << 64) % y.m;
    for (int i = 0; i < 2; ++i) {
      r <<= 1;
      q <<= 1;
      if (r >= y.m) {
        r -= y.m;
        q |= 1;
      }
    }
    return round(sign, q, x.e - y.e - 66, r != 0);
  }

  friend constexpr soft_extended operator+(soft_extended a, soft_extended b) noexcept {
    std::uint64_t i = 0;
    std::uint64_t j = 0;
    std::uint64_t n = 0;
    if (a.whole(i) && b.whole(j) && !__builtin_add_overflow(i, j, &n)) return soft_extended(n);
    if (isnan(a) || isnan(b)) return propagate(a, b);
    if (isinf(a)) return isinf(b) && a.se_ != b.se_ ? indefinite() : a;
    if (isinf(b)) return b;
    if (b.is_zero())
      return a.is_zero() ? from_bits(static_cast<std::uint16_t>(a.se_ & b.se_), 0) : a;
    if (a.is_zero()) return b;
    unpacked x = a.unpack();
    unpacked y = b.unpack();
    auto sx = static_cast<std::uint16_t>(a.se_ & sign_bit_mask);
    auto sy = static_cast<std::uint16_t>(b.se_ & sign_bit_mask);
    if (y.e > x.e || (y.e == x.e && y.m > x.m)) {
      const unpacked t = x;
      x = y;
      y = t;
      const std::uint16_t s = sx;
      sx = sy;
      sy = s;
    }
    // x is the larger magnitude. 62 guard bits below its significand keep a
    // sum or a difference exact up to the bits that fall below y's shift.
    const u128 xs = static_cast<u128>(x.m) << 62;
    u128 ys = static_cast<u128>(y.m) << 62;
    const int d = x.e - y.e;
    bool sticky = false;
    if (d >= 127) {
      ys = 0;
      sticky = true;
    } else if (d > 0) {
      sticky = (ys & ((u128{1} << d) - 1)) != 0;
      ys >>= d;
    }
    if (sx == sy) return round(sx, xs + ys, x.e - 62, sticky);
    const u128 diff = xs - ys - (sticky ? 1 : 0);
    if (diff == 0 && !sticky) return soft_extended{};  // exact cancellation gives +0
    return round(sx, diff, x.e - 62, sticky);
  }

  // A NaN subtrahend keeps its sign.
  friend constexpr soft_extended operator-(soft_extended a, soft_extended b) noexcept {
    if (isnan(a) || isnan(b)) return propagate(a, b);
    return a + -b;
  }

  soft_extended& operator+=(soft_extended b) noexcept { return *this = *this + b; }
  soft_extended& operator-=(soft_extended b) noexcept { return *this = *this - b; }
  soft_extended& operator*=(soft_extended b) noexcept { return *this = *this * b; }
  soft_extended& operator/=(soft_extended b) noexcept { return *this = *this / b; }

  // Ordered comparisons: false whenever a NaN takes part; -0 equals +0.
  friend constexpr bool operator==(soft_extended a, soft_extended b) noexcept {
    return order(a, b) == 0;
  }
  friend constexpr bool operator<(soft_extended a, soft_extended b) noexcept {
    return order(a, b) == -1;
  }
  friend constexpr bool operator>(soft_extended a, soft_extended b) noexcept {
    return order(a, b) == 1;
  }
  friend constexpr bool operator<=(soft_extended a, soft_extended b) noexcept {
    const int o = order(a, b);
    return o == -1 || o == 0;
  }
  friend constexpr bool operator>=(soft_extended a, soft_extended b) noexcept {
    const int o = order(a, b);
    return o == 1 || o == 0;
  }

  // Truncation toward zero; a NaN, an infinity or a value outside the 64-bit
  // range gives the most negative integer, as the hardware's conversion does.
  explicit constexpr operator std::int64_t() const noexcept {
    constexpr auto indefinite_integer = static_cast<std::int64_t>(std::uint64_t{1} << 63);
    if (!isfinite(*this)) return indefinite_integer;
    if (is_zero()) return 0;
    // At 2^63 and beyond the top bit of m is worth 2^63 or more; -2^63 itself
    // has the same bits as the indefinite integer.
    const unpacked x = unpack();
    if (x.e >= 0) return indefinite_integer;
    const std::uint64_t u = x.e <= -64 ? 0 : x.m >> -x.e;
    const auto t = static_cast<std::int64_t>(u);
    return signbit(*this) ? -t : t;
  }
  explicit constexpr operator std::int32_t() const noexcept {
    const auto t = static_cast<std::int64_t>(*this);
    return t >= INT32_MIN && t <= INT32_MAX ? static_cast<std::int32_t>(t) : INT32_MIN;
  }

  // The exact value as the host's long double, whose format holds every
  // extended value where it is the x87 format or the 128-bit quad.
  explicit operator long double() const noexcept;

 private:
  // -Wpedantic accepts the 128-bit type only through __extension__, which an
  // alias declaration cannot carry.
  __extension__ typedef unsigned __int128 u128;  // NOLINT(modernize-use-using)

  static constexpr std::uint16_t sign_bit_mask = 0x8000;
  static constexpr std::uint16_t max_field = 0x7FFF;
  static constexpr int bias = 16383;
  static constexpr std::uint64_t integer_bit = std::uint64_t{1} << 63;
  static constexpr std::uint64_t quiet_bit = std::uint64_t{1} << 62;
  // The exponent of the lowest significand bit of a normal value with field
  // E is E - lsb_bias; a denormal (field 0) counts as field 1.
  static constexpr int lsb_bias = bias + 63;

  constexpr int field() const noexcept { return static_cast<int>(se_ & max_field); }

  // Whether this is +0 or a positive whole number below 2^64, and which: a
  // sum or product of two such that stays below 2^64 is exact, and the
  // digits of a numeral accumulate that way.
  constexpr bool whole(std::uint64_t& n) const noexcept {
    if (se_ == 0 && m_ == 0) {
      n = 0;
      return true;
    }
    const int e = static_cast<int>(se_) - bias;  // a sign bit makes it large
    if (e < 0 || e > 63) return false;
    if (e < 63 && (m_ << (e + 1)) != 0) return false;
    n = m_ >> (63 - e);
    return true;
  }
  constexpr bool is_zero() const noexcept { return m_ == 0 && field() == 0; }

  // A finite nonzero value as m × 2^e with the top bit of m set.
  struct unpacked {
    std::uint64_t m;
    int e;
  };
  constexpr unpacked unpack() const noexcept {
    const int shift = std::countl_zero(m_);
    const int f = field() == 0 ? 1 : field();
    return {m_ << shift, f - lsb_bias - shift};
  }

  // sig × 2^e, a little more when sticky, rounded to nearest even into the
  // format; sig is not zero.
  static constexpr soft_extended round(std::uint16_t sign, u128 sig, int e, bool sticky) noexcept {
    const auto hi = static_cast<std::uint64_t>(sig >> 64);
    const int width = hi != 0 ? 128 - std::countl_zero(hi)
                              : 64 - std::countl_zero(static_cast<std::uint64_t>(sig));
    int shift = width - 64;
    int f = e + shift + lsb_bias;
    if (f < 1) {
      shift += 1 - f;
      f = 0;
    }
    std::uint64_t m;
    bool up = false;
    if (shift <= 0) {
      m = static_cast<std::uint64_t>(sig) << -shift;
    } else if (shift > 128) {
      m = 0;
    } else {
      const u128 lost = shift == 128 ? sig : sig & ((u128{1} << shift) - 1);
      const u128 halfway = u128{1} << (shift - 1);
      m = shift == 128 ? 0 : static_cast<std::uint64_t>(sig >> shift);
      up = lost > halfway || (lost == halfway && (sticky || (m & 1) != 0));
    }
    if (up) {
      ++m;
      if (m == 0) {
        m = integer_bit;
        ++f;
      } else if (f == 0 && m == integer_bit) {
        f = 1;
      }
    }
    if (f >= max_field) return from_bits(sign | max_field, integer_bit);
    if (m == 0) return from_bits(sign, 0);
    return from_bits(static_cast<std::uint16_t>(sign | f), m);
  }

  // The quiet NaN an operation on a NaN gives.
  static constexpr soft_extended propagate(soft_extended a, soft_extended b) noexcept {
    const bool na = isnan(a);
    const bool nb = isnan(b);
    const soft_extended qa = from_bits(a.sign_exponent(), a.m_ | quiet_bit);
    const soft_extended qb = from_bits(b.sign_exponent(), b.m_ | quiet_bit);
    if (!nb) return qa;
    if (!na) return qb;
    const bool quiet_a = (a.m_ & quiet_bit) != 0;
    const bool quiet_b = (b.m_ & quiet_bit) != 0;
    if (quiet_a != quiet_b) return quiet_a ? qa : qb;
    if (a.m_ != b.m_) return a.m_ > b.m_ ? qa : qb;
    return a.se_ < b.se_ ? qa : qb;
  }

  // -1, 0 or 1 for less, equal or greater; 2 when unordered.
  static constexpr int order(soft_extended a, soft_extended b) noexcept {
    if (isnan(a) || isnan(b)) return 2;
    if (a.is_zero() && b.is_zero()) return 0;
    const bool ma = signbit(a) && !a.is_zero();
    const bool mb = signbit(b) && !b.is_zero();
    if (ma != mb) return ma ? -1 : 1;
    int o = 0;
    if (a.field() != b.field()) {
      o = a.field() < b.field() ? -1 : 1;
    } else if (a.m_ != b.m_) {
      o = a.m_ < b.m_ ? -1 : 1;
    }
    if (a.is_zero()) o = -1;
    if (b.is_zero()) o = 1;
    return ma ? -o : o;
  }

  std::uint64_t m_ = 0;
  // The 16 bits of sign and exponent, kept in a full word: a narrow store
  // followed by a wide load of the value would stall the processor.
  std::uint64_t se_ = 0;
};

}  // namespace coinfold::decimal
