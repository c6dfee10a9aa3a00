// Decimal fixed-point types held as scaled 32- or 64-bit integers, their
// arithmetic and comparisons, their text and its parse, and the money types
// dollars and cents64.
#pragma once

#include <algorithm>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <new>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <version>

#include <coinfold/conversions/numeral_reader.h>
#include <coinfold/money/text_image.h>
#include <coinfold/runtime/failure.h>

namespace coinfold::money {

// A place in the source. As the default of a parameter, current() is the
// caller's file and line. It is the library's own type for every compiler
// and standard library, so that the signatures that take it, and the inline
// functions and types that hold it, are one for every program: a consumer
// built by another compiler than the library links against the same names.
// A std::source_location converts to it where the standard library has one.
struct source_place {
  static constexpr source_place current(const char* file = __builtin_FILE(),
                                        std::uint_least32_t line = __builtin_LINE()) noexcept {
    source_place p;
    p.file_ = file;
    p.line_ = line;
    return p;
  }
  constexpr source_place() noexcept = default;
#if defined(__cpp_lib_source_location)
  // NOLINTNEXTLINE(google-explicit-constructor): a place is a place.
  constexpr source_place(const std::source_location& where) noexcept
      : file_(where.file_name()), line_(where.line()) {}
#endif
  constexpr const char* file_name() const noexcept {
    return file_;
  }
  constexpr std::uint_least32_t line() const noexcept {
    return line_;
  }

 private:
  const char* file_ = "";
  std::uint_least32_t line_ = 0;
};

// Where a checked store happens; it names the check in its failure message.
struct site {
  const char* file;
  int line;

  // A place in the source: its file name without the directories (they
  // depend on where the program was built), and its line.
  static constexpr site from(const source_place& where) noexcept {
    const char* file = where.file_name();
    for (const char* p = file; *p != '\0'; ++p)
      if (*p == '/' || *p == '\\') file = p + 1;
    return {file, static_cast<int>(where.line())};
  }
};

// The count, in units of 10^-scale, of the one literal that text holds, for
// parse below; a count outside first .. last fails with the message naming
// instance.
std::int32_t parse_count(std::string_view text, int scale, std::int32_t first, std::int32_t last,
                         site instance);
std::int64_t parse_count(std::string_view text, int scale, std::int64_t first, std::int64_t last,
                         site instance);

// The two representations a decimal fixed-point type may have.
template <class Rep>
concept fixed_decimal_rep = std::same_as<Rep, std::int32_t> || std::same_as<Rep, std::int64_t>;

// How a quotient becomes a whole count: to the nearer whole, a half away
// from zero (as the decimal image rounds) or to the even whole; or toward
// zero, down, or up.
enum class rounding { half_away_from_zero, half_even, toward_zero, floor, ceil };

template <fixed_decimal_rep Rep, int Scale, Rep First, Rep Last, int Fore, int Aft>
class basic_fixed_decimal;

namespace detail {

// The largest count of a representation, and the magnitude bound that
// every count of it keeps (2^31 or 2^63: the least count's magnitude).
template <class Rep>
inline constexpr std::uint64_t word_top =
    static_cast<std::uint64_t>(std::numeric_limits<Rep>::max());
template <class Rep>
inline constexpr std::uint64_t word_bound = word_top<Rep> + 1;

}  // namespace detail

// An unconstrained value of the types of one Rep and Scale: a count of units
// of 10^-Scale that may be any count of the word, with no range. This is
// what arithmetic gives; store, checked, += and -= take it back into a
// type, checking the type's range there.
//
// Whether arithmetic needs an overflow check is decided at compile time
// from Bound, a magnitude that the count is known not to exceed. A value of
// a type has its range's bound (10^7 for dollars); a sum or difference has
// the sum of its operands' bounds while that stays within the word
// (dollars + dollars: 2 * 10^7), and then the operation is the plain
// machine addition with no test and no cost. Once a bound could leave the
// word, the result's bound is the word's own (the default, "any count"),
// and the operation tests its result: one that does not fit the word fails
// with constraint_error "<file>:<line> overflow check failed" naming the
// caller's place, never wrapping. A value converts implicitly to a wider
// bound of the same Rep and Scale; nothing narrows it but a range check.
template <fixed_decimal_rep Rep, int Scale, std::uint64_t Bound = detail::word_bound<Rep>>
class unconstrained_decimal;

namespace detail {

// 128-bit words for rescale and the literals. __extension__ keeps -Wpedantic
// quiet about them, and it takes a typedef, not an alias declaration.
__extension__ typedef __int128 wide;                    // NOLINT(modernize-use-using)
__extension__ typedef unsigned __int128 wide_unsigned;  // NOLINT(modernize-use-using)

template <class T>
inline constexpr bool is_fixed_decimal = false;
template <class R, int S, R F, R L, int Fo, int A>
inline constexpr bool is_fixed_decimal<basic_fixed_decimal<R, S, F, L, Fo, A>> = true;
template <class T>
inline constexpr bool is_unconstrained_decimal = false;
template <class R, int S, std::uint64_t B>
inline constexpr bool is_unconstrained_decimal<unconstrained_decimal<R, S, B>> = true;

}  // namespace detail

// A value that arithmetic takes: a value of a fixed-point type, or an
// unconstrained one.
template <class T>
concept fixed_operand = detail::is_fixed_decimal<T> || detail::is_unconstrained_decimal<T>;

// Two such values of one representation and one Scale: they add, subtract
// and compare. Values of different Scales never mix; rescale converts.
template <class A, class B>
concept same_fixed_base = fixed_operand<A> && fixed_operand<B> &&
                          std::same_as<typename A::rep, typename B::rep> && A::scale == B::scale;

// The integers a value may be multiplied by (any but bool: the product is
// checked against the word whatever the integer's width).
template <class N>
concept fixed_multiplier = std::integral<N> && !std::same_as<std::remove_cv_t<N>, bool>;

namespace detail {

constexpr std::uint64_t magnitude(std::int64_t v) noexcept {
  return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

// The bound of a sum or a difference of values of bounds a and b.
template <class Rep>
constexpr std::uint64_t sum_bound(std::uint64_t a, std::uint64_t b) noexcept {
  return a <= word_top<Rep> && b <= word_top<Rep> - a ? a + b : word_bound<Rep>;
}

// The bound of a negation, an absolute value or a quotient: the operand's,
// unless it may be the least count, whose negation leaves the word.
template <class Rep>
constexpr std::uint64_t negation_bound(std::uint64_t a) noexcept {
  return a <= word_top<Rep> ? a : word_bound<Rep>;
}

constexpr wide power_of_ten(int n) noexcept {
  wide p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// The failed checks, at the caller's place: constraint_error "<file>:<line>
// overflow check failed", "... range check failed", "... divide by zero".
// The library exports them with the file and the line as plain parameters.
[[noreturn]] void overflow_check_failed(const char* file, std::uint_least32_t line);
[[noreturn]] void range_check_failed(const char* file, std::uint_least32_t line);
[[noreturn]] void divide_by_zero(const char* file, std::uint_least32_t line);
[[noreturn]] inline void overflow_check_failed(const source_place& where) {
  overflow_check_failed(where.file_name(), where.line());
}
[[noreturn]] inline void range_check_failed(const source_place& where) {
  range_check_failed(where.file_name(), where.line());
}
[[noreturn]] inline void divide_by_zero(const source_place& where) {
  divide_by_zero(where.file_name(), where.line());
}

// The quotient q and remainder r of a truncating division by d, rounded by
// mode. Unsigned is Int's unsigned twin: the halves are compared as
// magnitudes, which cannot overflow.
template <class Int, class Unsigned>
constexpr Int round_quotient(Int q, Int r, Int d, rounding mode) noexcept {
  if (r == 0) return q;
  const bool negative = (r < 0) != (d < 0);
  const Int away = negative ? Int(-1) : Int(1);
  const Unsigned rest = r < 0 ? Unsigned(0) - Unsigned(r) : Unsigned(r);
  const Unsigned whole = d < 0 ? Unsigned(0) - Unsigned(d) : Unsigned(d);
  const Unsigned to_next = whole - rest;
  switch (mode) {
    case rounding::toward_zero:
      return q;
    case rounding::floor:
      return negative ? q - 1 : q;
    case rounding::ceil:
      return negative ? q : q + 1;
    case rounding::half_away_from_zero:
      return rest >= to_next ? q + away : q;
    case rounding::half_even:
      return rest > to_next || (rest == to_next && q % 2 != 0) ? q + away : q;
  }
  return q;
}

// A value with the place of the expression that gave it: an operator's
// operand becomes one implicitly, so that its check names the caller.
template <class X>
struct at_caller {
  X value;
  source_place where;
  constexpr at_caller(X v, source_place w = source_place::current()) noexcept
      : value(v), where(w) {}
};

// Any value of one Rep and Scale with its place, for += and -=.
template <class Rep, int Scale>
struct amount_at {
  Rep count;
  source_place where;
  // A value of a narrower word widens, as it loses nothing.
  template <fixed_operand X>
  requires(sizeof(typename X::rep) <= sizeof(Rep) &&
           X::scale == Scale) constexpr amount_at(X x,
                                                  source_place w = source_place::current()) noexcept
      : count(x.count()), where(w) {}
};

// The arithmetic itself, for the operators below.
struct arith {
  template <class U>
  static constexpr U make(typename U::rep count) noexcept {
    return U(count, 0);
  }

  template <class A, class B>
  static constexpr auto add(A a, B b, const source_place& where) {
    using R = typename A::rep;
    constexpr std::uint64_t bound = sum_bound<R>(A::magnitude_bound, B::magnitude_bound);
    using result = unconstrained_decimal<R, A::scale, bound>;
    if constexpr (bound <= word_top<R>) {
      return make<result>(static_cast<R>(a.count() + b.count()));
    } else {
      R sum;
      if (__builtin_add_overflow(a.count(), b.count(), &sum)) overflow_check_failed(where);
      return make<result>(sum);
    }
  }

  template <class A, class B>
  static constexpr auto subtract(A a, B b, const source_place& where) {
    using R = typename A::rep;
    constexpr std::uint64_t bound = sum_bound<R>(A::magnitude_bound, B::magnitude_bound);
    using result = unconstrained_decimal<R, A::scale, bound>;
    if constexpr (bound <= word_top<R>) {
      return make<result>(static_cast<R>(a.count() - b.count()));
    } else {
      R difference;
      if (__builtin_sub_overflow(a.count(), b.count(), &difference)) overflow_check_failed(where);
      return make<result>(difference);
    }
  }

  template <class A>
  static constexpr auto negate(A a, const source_place& where) {
    using R = typename A::rep;
    using result = unconstrained_decimal<R, A::scale, negation_bound<R>(A::magnitude_bound)>;
    if constexpr (A::magnitude_bound > word_top<R>) {
      if (a.count() == std::numeric_limits<R>::min()) overflow_check_failed(where);
    }
    return make<result>(static_cast<R>(-a.count()));
  }

  template <class A>
  static constexpr auto absolute(A a, const source_place& where) {
    if (a.count() < 0) return negate(a, where);
    using R = typename A::rep;
    return make<unconstrained_decimal<R, A::scale, negation_bound<R>(A::magnitude_bound)>>(
        a.count());
  }

  template <class A, class N>
  static constexpr auto multiply(A a, N n, const source_place& where) {
    using R = typename A::rep;
    R product;
    if (__builtin_mul_overflow(a.count(), n, &product)) overflow_check_failed(where);
    return make<unconstrained_decimal<R, A::scale>>(product);
  }

  template <class A, class N>
  static constexpr auto divide(A a, N n, rounding mode, const source_place& where) {
    using R = typename A::rep;
    if (n == 0) divide_by_zero(where);
    const R d = n;
    if constexpr (A::magnitude_bound > word_top<R>) {
      if (a.count() == std::numeric_limits<R>::min() && d == -1) overflow_check_failed(where);
    }
    const R q = static_cast<R>(a.count() / d);
    const R r = static_cast<R>(a.count() % d);
    return make<unconstrained_decimal<R, A::scale, negation_bound<R>(A::magnitude_bound)>>(
        round_quotient<R, std::make_unsigned_t<R>>(q, r, d, mode));
  }

  template <class To, class X>
  static constexpr To rescale(X x, rounding mode, const source_place& where) {
    using R = typename To::rep;
    constexpr long long shift = static_cast<long long>(To::scale) - X::scale;
    // 10^38 is the largest power of ten in the wide word; every count is
    // below half of it, so a larger divisor rounds as it does.
    constexpr int most = 38;
    const wide c = x.count();
    wide v = 0;
    if constexpr (shift >= 0) {
      if (c != 0) {
        if constexpr (shift > most)
          overflow_check_failed(where);
        else if (__builtin_mul_overflow(c, power_of_ten(static_cast<int>(shift)), &v))
          overflow_check_failed(where);
      }
    } else {
      constexpr wide p = power_of_ten(-shift > most ? most : static_cast<int>(-shift));
      v = round_quotient<wide, wide_unsigned>(c / p, c % p, p, mode);
    }
    if (v < std::numeric_limits<R>::min() || v > std::numeric_limits<R>::max())
      overflow_check_failed(where);
    if constexpr (is_fixed_decimal<To>) {
      if (v < To::first || v > To::last) range_check_failed(where);
      return To(static_cast<R>(v));
    } else {
      return make<To>(static_cast<R>(v));
    }
  }

  // The count of a literal text, for basic_fixed_decimal::literal; a fault
  // throws, which in a constant evaluation is a compile error that shows
  // the text thrown.
  template <class Rep>
  static constexpr Rep literal_count(std::string_view text, int scale, Rep first, Rep last) {
    // Far above any count; digits stop growing here.
    constexpr wide limit = power_of_ten(30);
    constexpr const char* form = "a money literal is [sign] digits [. digits]";
    wide count = 0;
    int places = 0;
    bool digit_before = false;
    const auto add = [&](int d) {
      count = count * 10 + d;
      if (count > limit) throw "money literal out of the type's range";
      return true;
    };
    // Each fault is the first that the text shows, read from its start: a point with no digit
    // before it is one when the reader reaches it.
    const char* const end = text.data() + text.size();
    const decimal::numeral::parts parts = decimal::numeral::read(
        text.data(), end,
        [&](int d) {
          digit_before = true;
          return add(d);
        },
        [&](int d) {
          if (!digit_before) throw form;
          ++places;
          return add(d);
        });
    if (parts.places_end != end || !digit_before || (parts.point && places == 0)) throw form;
    const bool negative = parts.minus;
    if (places > (scale > 0 ? scale : 0))
      throw "money literal with more places than the type's scale";
    for (int k = places; k < scale; ++k) {
      count *= 10;
      if (count > limit) throw "money literal out of the type's range";
    }
    for (int k = scale; k < 0; ++k) {
      if (count % 10 != 0) throw "money literal that is not a whole number of the type's units";
      count /= 10;
    }
    if (negative) count = -count;
    if (count < first || count > last) throw "money literal out of the type's range";
    return static_cast<Rep>(count);
  }
};

// The operators of both kinds of value, found through either operand. The
// left operand (the only one of a unary minus) carries the caller's place.
template <class Self>
class fixed_arithmetic {
 public:
  template <class B>
  requires same_fixed_base<Self, B>
  [[nodiscard]] friend constexpr auto operator+(at_caller<Self> a, B b) {
    return arith::add(a.value, b, a.where);
  }
  template <class B>
  requires same_fixed_base<Self, B>
  [[nodiscard]] friend constexpr auto operator-(at_caller<Self> a, B b) {
    return arith::subtract(a.value, b, a.where);
  }
  [[nodiscard]] friend constexpr auto operator-(at_caller<Self> a) {
    return arith::negate(a.value, a.where);
  }
  template <fixed_multiplier N>
  [[nodiscard]] friend constexpr auto operator*(at_caller<Self> a, N n) {
    return arith::multiply(a.value, n, a.where);
  }
  template <fixed_multiplier N>
  [[nodiscard]] friend constexpr auto operator*(N n, at_caller<Self> a) {
    return arith::multiply(a.value, n, a.where);
  }
};

}  // namespace detail

template <fixed_decimal_rep Rep, int Scale, std::uint64_t Bound>
class unconstrained_decimal
    : public detail::fixed_arithmetic<unconstrained_decimal<Rep, Scale, Bound>> {
  static_assert(Bound <= detail::word_bound<Rep>, "a bound within the word");

 public:
  using rep = Rep;
  static constexpr int scale = Scale;
  static constexpr std::uint64_t magnitude_bound = Bound;

  constexpr unconstrained_decimal() noexcept = default;

  // A value of a narrower bound: a type's value, or a result whose bound is
  // within this one's, of this word or a narrower one.
  template <fixed_operand X>
  requires(!std::same_as<X, unconstrained_decimal> && sizeof(typename X::rep) <= sizeof(Rep) &&
           X::scale == Scale &&
           X::magnitude_bound <= Bound) constexpr unconstrained_decimal(X x) noexcept
      : count_(x.count()) {}

  // The value of a count of units; a count that the word does not hold
  // fails the overflow check at the caller's place.
  template <fixed_multiplier N>
  requires(Bound == detail::word_bound<Rep>) [[nodiscard]] static constexpr unconstrained_decimal
      from_count(N count, source_place where = source_place::current()) {
    if (!std::in_range<Rep>(count)) detail::overflow_check_failed(where);
    return unconstrained_decimal(static_cast<Rep>(count), 0);
  }

  [[nodiscard]] constexpr rep count() const noexcept { return count_; }

 private:
  friend struct detail::arith;
  constexpr unconstrained_decimal(rep count, int) noexcept : count_(count) {}
  rep count_ = 0;
};

// A value is a count of units of 10^-Scale in First .. Last, held in Rep.
// Fore and Aft are the text layout the type needs. Arithmetic gives an
// unconstrained value of the same Rep and Scale; only a store checks the
// range.
template <fixed_decimal_rep Rep, int Scale, Rep First, Rep Last, int Fore, int Aft>
class basic_fixed_decimal
    : public detail::fixed_arithmetic<basic_fixed_decimal<Rep, Scale, First, Last, Fore, Aft>> {
  static_assert(First <= Last);
  static_assert(Fore >= 0 && Fore <= 255 && Aft >= 0 && Aft <= 255, "Fore and Aft are widths");

 public:
  using rep = Rep;
  static constexpr int scale = Scale;
  static constexpr rep first = First;
  static constexpr rep last = Last;
  static constexpr int fore = Fore;
  static constexpr int aft = Aft;
  // No count of the range has a greater magnitude.
  static constexpr std::uint64_t magnitude_bound =
      std::max(detail::magnitude(First), detail::magnitude(Last));
  // What arithmetic on the type gives, at its widest.
  using unconstrained = unconstrained_decimal<Rep, Scale>;

  constexpr basic_fixed_decimal() noexcept = default;

  // A value of a type of the same Scale whose range lies within this one's
  // (dollars into cents64): implicit, as it loses nothing. Narrowing goes
  // only through store or checked, with the range check at the caller's
  // place.
  template <fixed_decimal_rep R, R F, R L, int Fo, int A>
  requires(!std::same_as<basic_fixed_decimal<R, Scale, F, L, Fo, A>, basic_fixed_decimal> &&
           std::cmp_greater_equal(F, First) &&
           std::cmp_less_equal(
               L, Last)) constexpr basic_fixed_decimal(basic_fixed_decimal<R, Scale, F, L, Fo, A>
                                                           x) noexcept
      : count_(static_cast<Rep>(x.count())) {}

  // The value of a count of units, range-checked: a count outside First ..
  // Last does not compile in a constant expression, and at run time fails
  // with constraint_error "file:line range check failed" naming where (the
  // caller's own file and line without a site).
  template <fixed_multiplier N>
  [[nodiscard]] static constexpr basic_fixed_decimal from_count(N count, site where) {
    if (std::cmp_less(count, First) || std::cmp_greater(count, Last))
      runtime::rcheck_12(where.file, where.line);
    return basic_fixed_decimal(static_cast<rep>(count));
  }
  template <fixed_multiplier N>
  [[nodiscard]] static constexpr basic_fixed_decimal from_count(
      N count, source_place where = source_place::current()) {
    if (std::cmp_less(count, First) || std::cmp_greater(count, Last))
      detail::range_check_failed(where);
    return basic_fixed_decimal(static_cast<rep>(count));
  }

  // A literal written as the amount: an optional sign, digits, and an
  // optional point with at most Scale digits after it ("0.03", "-12.5",
  // "3000.00"). A text of another form, with more places than the Scale,
  // or outside the range does not compile.
  [[nodiscard]] static consteval basic_fixed_decimal literal(std::string_view text) {
    return basic_fixed_decimal(detail::arith::literal_count<Rep>(text, Scale, First, Last));
  }

  [[nodiscard]] constexpr rep count() const noexcept { return count_; }

  // The range-checked store: the value is tested before it is stored, and a
  // failed test leaves the object as it was. A failed test raises
  // constraint_error "file:line range check failed" naming where; the form
  // without a site names the caller's own file and line.
  constexpr void store(unconstrained value, site where) {
    if (value.count() < First || value.count() > Last) runtime::rcheck_12(where.file, where.line);
    count_ = value.count();
  }
  constexpr void store(unconstrained value, source_place where = source_place::current()) {
    if (value.count() < First || value.count() > Last) detail::range_check_failed(where);
    count_ = value.count();
  }

  // A value of the type from an unconstrained one, with the same check.
  [[nodiscard]] static constexpr basic_fixed_decimal checked(unconstrained value, site where) {
    basic_fixed_decimal d;
    d.store(value, where);
    return d;
  }
  [[nodiscard]] static constexpr basic_fixed_decimal checked(
      unconstrained value, source_place where = source_place::current()) {
    basic_fixed_decimal d;
    d.store(value, where);
    return d;
  }

  // The store and the value of a value of the same Scale in a wider word
  // (a cents64 into dollars), narrowed only here, with the same check.
  template <fixed_operand X>
  requires(X::scale == Scale && (sizeof(typename X::rep) > sizeof(Rep))) constexpr void store(
      X value, source_place where = source_place::current()) {
    if (value.count() < First || value.count() > Last) detail::range_check_failed(where);
    count_ = static_cast<rep>(value.count());
  }
  template <fixed_operand X>
  requires(X::scale == Scale && (sizeof(typename X::rep) > sizeof(Rep)))
      [[nodiscard]] static constexpr basic_fixed_decimal
      checked(X value, source_place where = source_place::current()) {
    basic_fixed_decimal d;
    d.store(value, where);
    return d;
  }

  // The store of the sum or the difference, with the range check at the
  // caller's place. The sum is worked out in a wider word, so a result
  // outside the range fails as such however far outside it lies.
  constexpr basic_fixed_decimal& operator+=(detail::amount_at<Rep, Scale> x) {
    return assign(wide_sum(count_) + x.count, x.where);
  }
  constexpr basic_fixed_decimal& operator-=(detail::amount_at<Rep, Scale> x) {
    return assign(wide_sum(count_) - x.count, x.where);
  }

  // The value of a whole text: one literal, read as decimal input reads a
  // string, with nothing but blanks (spaces and horizontal tabs) before or
  // after it. It fails, checking in this order, with:
  //   end_error "a-tigeau:452"   the text is empty or all blanks;
  //   data_error "a-tideau:121"  it does not begin with a literal, or the
  //                              literal's value does not fit the count's
  //                              word ("a-tideau:145" for a 64-bit count);
  //   data_error "a-tigeau:64"   anything but blanks follows the literal
  //                              (a line terminator is not a blank), as in
  //                              a field of the text's own width;
  //   data_error "a-tideio:90 instantiated at <file>:<line>"
  //                              the value lies outside the type's range.
  // The place named is the caller's, or the site given.
  static basic_fixed_decimal parse(std::string_view text, site instance) {
    return basic_fixed_decimal(parse_count(text, Scale, First, Last, instance));
  }
  static basic_fixed_decimal parse(std::string_view text,
                                   source_place where = source_place::current()) {
    return parse(text, site::from(where));
  }

 private:
  friend struct detail::arith;
  using wide_sum =
      std::conditional_t<sizeof(Rep) < sizeof(std::int64_t), std::int64_t, detail::wide>;
  constexpr explicit basic_fixed_decimal(rep count) noexcept : count_(count) {}
  constexpr basic_fixed_decimal& assign(wide_sum value, const source_place& where) {
    if (value < First || value > Last) detail::range_check_failed(where);
    count_ = static_cast<rep>(value);
    return *this;
  }
  rep count_ = First;
};

// Values of one Rep and Scale compare as their counts.
template <class A, class B>
requires same_fixed_base<A, B>
[[nodiscard]] constexpr bool operator==(const A& a, const B& b) noexcept {
  return a.count() == b.count();
}
template <class A, class B>
requires same_fixed_base<A, B>
[[nodiscard]] constexpr std::strong_ordering operator<=>(const A& a, const B& b) noexcept {
  return a.count() <=> b.count();
}

// The magnitude of a value; it fails the overflow check only for the least
// count of the word.
template <fixed_operand X>
[[nodiscard]] constexpr auto abs(X x, source_place where = source_place::current()) {
  return detail::arith::absolute(x, where);
}

// The quotient of a value by a whole number, rounded as asked. There is no
// operator /: the rounding is never left unsaid. A divisor of 0 fails with
// constraint_error "file:line divide by zero"; the least count of the word
// divided by -1 fails the overflow check. The divisor is a signed integer
// no wider than the count.
template <fixed_operand X, std::signed_integral N>
requires(sizeof(N) <= sizeof(typename X::rep))
    [[nodiscard]] constexpr auto divide(X x, N divisor, rounding mode,
                                        source_place where = source_place::current()) {
  return detail::arith::divide(x, divisor, mode, where);
}

// The value x in the type To (a fixed-point type, or an unconstrained one
// of the widest bound) of any Scale and Rep: exact when To's Scale is the
// finer, else rounded by mode. A value beyond To's word fails the overflow
// check, one beyond To's range the range check, at the caller's place.
template <class To, fixed_operand X>
requires(detail::is_fixed_decimal<To> ||
         (detail::is_unconstrained_decimal<To> &&
          To::magnitude_bound == detail::word_bound<typename To::rep>)) [[nodiscard]] constexpr To
    rescale(X x, rounding mode = rounding::half_away_from_zero,
            source_place where = source_place::current()) {
  return detail::arith::rescale<To>(x, mode, where);
}

// The types with a 32-bit count, and their 64-bit twins.
template <int Scale, std::int32_t First, std::int32_t Last, int Fore, int Aft>
using fixed_decimal = basic_fixed_decimal<std::int32_t, Scale, First, Last, Fore, Aft>;
template <int Scale, std::int64_t First, std::int64_t Last, int Fore, int Aft>
using fixed_decimal_64 = basic_fixed_decimal<std::int64_t, Scale, First, Last, Fore, Aft>;

// The widths of a text layout, 0 .. 255.
inline constexpr int width_last = 255;

// The exact image of count * 10^-scale laid out by fore, aft and exp (each
// 0 .. width_last), as the decimal field output writes it.
std::string decimal_text(std::int32_t count, int scale, int fore, int aft, int exp);
std::string decimal_text(std::int64_t count, int scale, int fore, int aft, int exp);

// Room for the text of every layout with widths 0 .. width_last at a Scale above -480.
inline constexpr std::size_t text_room = 768;

// The same text written into to, without a string: its length, or 0 with to untouched when
// the text is longer than to.
std::size_t decimal_text(std::span<char> to, std::int32_t count, int scale, int fore, int aft,
                         int exp);
std::size_t decimal_text(std::span<char> to, std::int64_t count, int scale, int fore, int aft,
                         int exp);

// The text of a value in its type's own layout: Fore and Aft of the type,
// no exponent ("   3000.00" for dollars). The string is made once with the
// image's length and the image written into it; a money text is short
// enough to stay inside the string, off the heap. No memory for a longer
// one is storage_error "out of memory for an image".
template <class R, int S, R F, R L, int Fo, int A>
std::string to_string(basic_fixed_decimal<R, S, F, L, Fo, A> x) {
  using image = detail::type_image<R, S, Fo, A, (F < 0)>;
  const auto u = image::magnitude(x.count());
  const bool minus = x.count() < 0;
  const std::size_t n = image::length(u, minus);
  std::string s;
  bool held = true;
  try {
    s.assign(n, ' ');
  } catch (const std::bad_alloc&) {
    held = false;
  }
  // Raised once the std::bad_alloc is gone, so that what it held is free.
  if (!held) runtime::raise_exception_always(&runtime::storage_error, "out of memory for an image");
  image::template write<true>(u, minus, s.data(), n);
  return s;
}

// The text of a value with the layout given: fore characters at least
// before the point, aft digits after it (0 gives one) and, when exp is not
// 0, an exponent of at least exp characters after the "E". A width outside
// 0 .. width_last fails the range check at the caller's place.
template <class R, int S, R F, R L, int Fo, int A>
std::string to_string(basic_fixed_decimal<R, S, F, L, Fo, A> x, int fore, int aft, int exp = 0,
                      source_place where = source_place::current()) {
  const auto outside = [](int width) { return width < 0 || width > width_last; };
  if (outside(fore) || outside(aft) || outside(exp)) {
    const site at = site::from(where);
    runtime::rcheck_12(at.file, at.line);
  }
  return decimal_text(x.count(), S, fore, aft, exp);
}

// 0.00 .. 100_000.00 in hundredths.
using dollars = fixed_decimal<2, 0, 10'000'000, 7, 2>;

// Signed money in cents over the whole 64-bit word but its least count:
// -92_233_720_368_547_758.07 .. 92_233_720_368_547_758.07. The range is
// symmetric so that negation and abs never fail; sums and differences are
// checked for overflow.
using cents64 = fixed_decimal_64<2, -std::numeric_limits<std::int64_t>::max(),
                                 std::numeric_limits<std::int64_t>::max(), 18, 2>;

}  // namespace coinfold::money

// Values hash as their counts, so equal values of one Rep and Scale hash
// alike.
template <coinfold::money::fixed_decimal_rep R, int S, R F, R L, int Fo, int A>
struct std::hash<coinfold::money::basic_fixed_decimal<R, S, F, L, Fo, A>> {
  [[nodiscard]] std::size_t operator()(
      coinfold::money::basic_fixed_decimal<R, S, F, L, Fo, A> x) const noexcept {
    return std::hash<R>{}(x.count());
  }
};
template <coinfold::money::fixed_decimal_rep R, int S, std::uint64_t B>
struct std::hash<coinfold::money::unconstrained_decimal<R, S, B>> {
  [[nodiscard]] std::size_t operator()(
      coinfold::money::unconstrained_decimal<R, S, B> x) const noexcept {
    return std::hash<R>{}(x.count());
  }
};
