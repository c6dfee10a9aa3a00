// Arithmetic on the fixed-point types: what each operation gives at the
// ends of the types and of the words, the overflow check and where it
// cannot be needed, the checked stores, rounding against an exact rational
// model, rescaling, allocation, literals from text, and hashing.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <coinfold/money/allocate.h>
#include <coinfold/money/dollars.h>
#include <coinfold/runtime/exceptions.h>
#include "tests/support/failure.h"
#include "tests/support/money_types.h"

namespace {

namespace rt = coinfold::runtime;
namespace money = coinfold::money;
using money::cents64;
using money::dollars;
using money::rounding;

// The checks work in 128 bits so that a product of two 64-bit counts, or a sum of a few dozen of
// them, stays exact where the tested types would leave their word.
__extension__ typedef __int128 wide;

constexpr std::int32_t i32_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t i32_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t i64_min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t i64_max = std::numeric_limits<std::int64_t>::max();

// A type over the whole 32-bit word, so that its values reach the word's ends.
using word32 = money::fixed_decimal<2, i32_min, i32_max, 9, 2>;
// Three places: a Scale other than dollars'.
using mills = money::fixed_decimal<3, 0, 100'000'000, 6, 3>;
// Six places over a 64-bit word, and a count in hundreds.
using micros = money::fixed_decimal_64<6, -i64_max, i64_max, 14, 6>;
using coinfold::testing::hundreds;
// Another type of dollars' Rep and Scale: their values mix.
using price = money::fixed_decimal<2, 1, 100'000, 5, 2>;

// The random tests below run each numerator through this list, and model_round has a case for each
// entry. A mode added to the library needs both.
constexpr rounding all_modes[] = {rounding::half_away_from_zero, rounding::half_even,
                                  rounding::toward_zero, rounding::floor, rounding::ceil};

// Turns "does this expression compile" into a bool, so that a mix that must be refused can be
// asserted with ! instead of breaking the build.
template <class A, class B>
concept adds = requires(A a, B b) {
  a + b;
};
template <class A, class B>
concept compares = requires(A a, B b) {
  a == b;
};
// All three forms must compile for this to hold. A false result therefore says that at least one
// of them is refused, not which one.
template <class T, class X>
concept stores = requires(T t, X x) {
  t.store(x);
  T::checked(x);
  t += x;
};
template <class A, class N>
concept divides = requires(A a, N n) {
  a / n;
};
// The call is unqualified on purpose of the template: divide is found through the namespace of A's
// type when the concept is checked.
template <class A, class N>
concept divides_rounded = requires(A a, N n) {
  divide(a, n, rounding::floor);
};
template <class A, class N>
concept multiplies = requires(A a, N n) {
  a* n;
  n* a;
};

// Builds the exact text a failed check carries, such as "money_arith_test.cpp:12 divide by zero".
// The file name is spelled out here, so renaming the file breaks each comparison that uses it.
std::string at_line(int line, const char* reason) {
  return "money_arith_test.cpp:" + std::to_string(line) + " " + reason;
}

// Each row's operation sits on the row's own line: a failed check names it.
struct edge {
  const char* label;
  // Filled from __LINE__ in the row, and compared with the line in the failure's message.
  // Splitting a row over several lines can make the two differ.
  int line;
  // Held as a callable so that the operation runs inside check_edges, where its failure can be
  // caught, and not while the table is being built. A 64-bit result holds the counts of both
  // words.
  std::function<std::int64_t()> op;
  std::optional<std::int64_t> count;  // none: the overflow check fails
};

void check_edges(const std::vector<edge>& rows) {
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    // Tests whether a count is present, not its value: a row that expects 0, such as "-0", still
    // takes this branch.
    if (row.count) {
      EXPECT_EQ(row.op(), *row.count);
      continue;
    }
    const auto x = coinfold::testing::raised_by([&] { (void)row.op(); });
    // The exception is identified by the address of its id object, then its text is compared,
    // which also proves that the reported place is the row and not a line inside the library.
    EXPECT_EQ(x.id, &rt::constraint_error);
    EXPECT_EQ(rt::exception_message(x), at_line(row.line, "overflow check failed"));
  }
}

TEST(MoneyArith, ResultsKeepRepAndScaleAndTheirBound) {
  // A count of 10'000'000, the top of the dollars range. The bounds below are multiples of it.
  constexpr dollars top = dollars::literal("100000.00");
  // The operators cost no space: a value is its count.
  static_assert(sizeof(dollars) == 4 && sizeof(decltype(top + top)) == 4 && sizeof(cents64) == 8);
  static_assert(std::is_trivially_copyable_v<dollars> && std::is_standard_layout_v<dollars>);
  // Two dollars cannot leave the word: the sum is unchecked, with its bound.
  static_assert(decltype(top + top)::magnitude_bound == 20'000'000);
  // The bound grows by one operand's bound at each step: 20'000'000 + 10'000'000. That is still
  // far below 2'147'483'647, so no check is needed.
  static_assert(decltype(top + top + top)::magnitude_bound == 30'000'000);
  // The bound is a magnitude, so negation leaves it alone: the difference lies within 20'000'000
  // on either side of zero, and so does its negative.
  static_assert(decltype(-(top - top))::magnitude_bound == 20'000'000);
  // The factor is a run-time value, so the type can promise no bound smaller than the word, even
  // for a factor as small as 2.
  static_assert(std::is_same_v<decltype(top * 2), dollars::unconstrained>);
  // Intermediate results may go below zero although dollars may not: 10'000'000 - 10'000'000 -
  // 10'000'000 is -10'000'000. The range is checked when a value is stored.
  static_assert((top + top).count() == 20'000'000 && (top - top - top).count() == -10'000'000);
  // The whole word: every sum may overflow.
  static_assert(decltype(word32{} + word32{})::magnitude_bound == 1ULL << 31);
  static_assert(std::is_same_v<decltype(cents64{} + cents64{}), cents64::unconstrained>);
  // A symmetric range keeps its bound through negation and abs.
  static_assert(decltype(-cents64{})::magnitude_bound == static_cast<std::uint64_t>(i64_max));
  // The magnitude of the least 32-bit count is 2^31, one more than the largest positive count, so
  // abs on this type still needs its overflow check.
  static_assert(decltype(abs(word32{}))::magnitude_bound == 1ULL << 31);
  // A narrower bound widens implicitly; values of one Rep and Scale mix.
  static_assert(std::is_convertible_v<decltype(top + top), dollars::unconstrained>);
  // The other direction must not be implicit: an unconstrained value may exceed 20'000'000, and
  // the unchecked sums built on that bound would no longer be sure to fit.
  static_assert(!std::is_convertible_v<dollars::unconstrained, decltype(top + top)>);
  static_assert((price::literal("1.50") + top).count() == 10'000'150);
  static_assert(price::literal("1.50") < top && top == dollars::unconstrained(top));
  // Scales and raw counts never mix in; there is no operator /.
  static_assert(!adds<dollars, mills> && !adds<dollars, cents64> && !adds<dollars, int>);
  static_assert(!compares<dollars, mills> && !compares<dollars, int>);
  static_assert(!stores<dollars, mills> && !stores<dollars, int> && !stores<dollars, cents64>);
  // A difference that may be negative is still accepted by type. Whether its value fits dollars is
  // decided at run time by the range check.
  static_assert(stores<dollars, price> && stores<dollars, decltype(dollars{} - price{})>);
  static_assert(!divides<dollars, int> && !divides<dollars, std::int64_t>);
  // A divisor wider than the 32-bit count is refused at compile time. The 64-bit types do take an
  // std::int64_t divisor, as the rounding test shows.
  static_assert(divides_rounded<dollars, int> && !divides_rounded<dollars, std::int64_t>);
  // Multiplication takes a wider integer, unlike divide, because the product is checked. bool is
  // refused although it converts to int, and money times money has no meaning at this Scale.
  static_assert(multiplies<dollars, int> && multiplies<dollars, std::int64_t> &&
                !multiplies<dollars, bool> && !multiplies<dollars, dollars>);
}

TEST(MoneyArith, EdgeCountsOfThe32BitWord) {
  const auto w = [](std::int64_t n) { return word32::unconstrained::from_count(n); };
  // These are unconstrained values, so their type promises nothing and the operators have to
  // check. The rows with wt and wl start from the constrained type instead.
  const auto top = w(i32_max), least = w(i32_min), one = w(1), zero = w(0);
  const word32 wt = word32::from_count(i32_max), wl = word32::from_count(i32_min);
  // 2^30 doubled is 2^31, one past the largest count, while -2^30 doubled is -2^31, exactly the
  // least. The pair shows that the two ends of the word are not symmetric.
  const auto half = w(1 << 30);
  // clang-format off
  check_edges({
      {"top + 0", __LINE__, [&] { return (top + zero).count(); }, i32_max},
      {"top + 1", __LINE__, [&] { return (top + one).count(); }, std::nullopt},
      {"type top + type top", __LINE__, [&] { return (wt + wt).count(); }, std::nullopt},
      {"least + -1", __LINE__, [&] { return (least + -one).count(); }, std::nullopt},
      {"least + top", __LINE__, [&] { return (least + top).count(); }, -1},
      {"least - 1", __LINE__, [&] { return (least - one).count(); }, std::nullopt},
      {"0 - least", __LINE__, [&] { return (zero - wl).count(); }, std::nullopt},
      {"-1 - top", __LINE__, [&] { return (-one - top).count(); }, i32_min},
      {"-least", __LINE__, [&] { return (-least).count(); }, std::nullopt},
      {"-top", __LINE__, [&] { return (-top).count(); }, -i32_max},
      {"-0", __LINE__, [&] { return (-zero).count(); }, 0},
      {"abs least", __LINE__, [&] { return abs(wl).count(); }, std::nullopt},
      {"abs -top", __LINE__, [&] { return abs(-top).count(); }, i32_max},
      {"abs 0", __LINE__, [&] { return abs(zero).count(); }, 0},
      {"top * -1", __LINE__, [&] { return (top * -1).count(); }, -i32_max},
      {"least * -1", __LINE__, [&] { return (least * -1).count(); }, std::nullopt},
      {"2^30 * 2", __LINE__, [&] { return (half * 2).count(); }, std::nullopt},
      {"-2^30 * 2", __LINE__, [&] { return (2 * -half).count(); }, i32_min},
      {"0 * the widest integer", __LINE__, [&] { return (zero * i64_max).count(); }, 0},
      {"1 * 2^31, a wider integer", __LINE__, [&] { return (one * (std::int64_t{1} << 31)).count(); }, std::nullopt},
      {"1 * an unsigned 2^31", __LINE__, [&] { return (one * 2'147'483'648u).count(); }, std::nullopt},
      {"least / -1", __LINE__, [&] { return divide(least, -1, rounding::floor).count(); }, std::nullopt},
      {"least / 1", __LINE__, [&] { return divide(least, 1, rounding::floor).count(); }, i32_min},
      {"top / -1", __LINE__, [&] { return divide(top, -1, rounding::ceil).count(); }, -i32_max},
      {"a count beyond the word", __LINE__, [&] { return word32::unconstrained::from_count(std::int64_t{i32_max} + 1).count(); }, std::nullopt},
  });
  // clang-format on
}

TEST(MoneyArith, EdgeCountsOfThe64BitWordAndTheMoneyTypes) {
  // Goes through the unconstrained type because the least 64-bit count lies outside the range of
  // cents64, which stops one cent above it.
  const auto u = [](std::int64_t n) { return cents64::unconstrained::from_count(n); };
  // The range is symmetric, so negating or taking abs of either end stays in the word. One cent
  // below first is the word's least count and still valid; the second cent overflows.
  constexpr cents64 last = cents64::from_count(i64_max), first = cents64::from_count(-i64_max);
  constexpr cents64 cent = cents64::literal("0.01");
  // 10'000'000 * 214 is 2'140'000'000 and fits below 2'147'483'647; times 215 it is 2'150'000'000
  // and does not.
  constexpr dollars top = dollars::literal("100000.00"), none = dollars::literal("0");
  // clang-format off
  check_edges({
      {"last + last", __LINE__, [&] { return (last + last).count(); }, std::nullopt},
      {"last + 0.01", __LINE__, [&] { return (last + cent).count(); }, std::nullopt},
      {"first - 0.01, the least count", __LINE__, [&] { return (first - cent).count(); }, i64_min},
      {"first - 0.02", __LINE__, [&] { return (first - cent - cent).count(); }, std::nullopt},
      {"first - last", __LINE__, [&] { return (first - last).count(); }, std::nullopt},
      {"first + last", __LINE__, [&] { return (first + last).count(); }, 0},
      {"-first, no check", __LINE__, [&] { return (-first).count(); }, i64_max},
      {"abs first, no check", __LINE__, [&] { return abs(first).count(); }, i64_max},
      {"-(the least count)", __LINE__, [&] { return (-u(i64_min)).count(); }, std::nullopt},
      {"abs(the least count)", __LINE__, [&] { return abs(u(i64_min)).count(); }, std::nullopt},
      {"last * 2", __LINE__, [&] { return (last * 2).count(); }, std::nullopt},
      {"last * -1", __LINE__, [&] { return (last * -1).count(); }, -i64_max},
      {"least / -1", __LINE__, [&] { return divide(u(i64_min), std::int64_t{-1}, rounding::floor).count(); }, std::nullopt},
      {"first / -1, no check", __LINE__, [&] { return divide(first, -1, rounding::floor).count(); }, i64_max},
      {"dollars top + top", __LINE__, [&] { return (top + top).count(); }, 20'000'000},
      {"dollars 0 - top", __LINE__, [&] { return (none - top).count(); }, -10'000'000},
      {"dollars -top", __LINE__, [&] { return (-top).count(); }, -10'000'000},
      {"dollars top * 214", __LINE__, [&] { return (top * 214).count(); }, 2'140'000'000},
      {"dollars top * 215", __LINE__, [&] { return (top * 215).count(); }, std::nullopt},
  });
  // clang-format on
}

TEST(MoneyArith, WorksInConstantExpressions) {
  // A check that fails is no constant (arith_compile_cases.cpp shows it).
  constexpr auto sum = [](cents64 a, cents64 b) { return (a + b).count(); };
  static_assert(sum(cents64::from_count(-i64_max), cents64::from_count(i64_max)) == 0);
  static_assert((dollars::literal("0.03") * 100'000).count() == 300'000);
  // 5 / 2 is 2.5, a tie between 2 and 3, and half_even picks 2.
  static_assert(divide(dollars::literal("0.05"), 2, rounding::half_even).count() == 2);
  // 15 thousandths are 1.5 cents, and the default mode rounds that tie to 2.
  static_assert(rescale<dollars>(mills::literal("0.015")).count() == 2);
}

TEST(MoneyStore, ChecksTheRangeAtTheCaller) {
  dollars d = dollars::literal("99999.99");
  // 9'999'999 + 1 lands exactly on the top of the range, which is inclusive. The next cent is the
  // first to fail.
  d += dollars::literal("0.01");
  EXPECT_EQ(d, dollars::literal("100000.00"));
  // clang-format off
  EXPECT_FAILURE(d += dollars::literal("0.01"), &rt::constraint_error, at_line(__LINE__, "range check failed"));
  // A failed store must leave the target as it was, because the check comes before the write. The
  // later assertions on d and c rely on this too.
  EXPECT_EQ(d, dollars::literal("100000.00"));
  d -= dollars::literal("99999.99") + dollars::literal("0.01");
  EXPECT_EQ(d, dollars::literal("0.00"));
  EXPECT_FAILURE(d -= dollars::literal("0.01"), &rt::constraint_error, at_line(__LINE__, "range check failed"));
  EXPECT_EQ(d.count(), 0);
  // Values of another type of the same Rep and Scale store and add.
  d += price::literal("2.50");
  // d holds 250 here, and 250 + 150 gives the 400 that the following checks start from.
  d.store(d + price::literal("1.50"));
  EXPECT_EQ(d, dollars::literal("4.00"));
  // price starts at 0.01, so the zero that dollars accepts is out of its range.
  EXPECT_FAILURE((void)price::checked(d - d), &rt::constraint_error, at_line(__LINE__, "range check failed"));
  EXPECT_EQ(dollars::checked(d * 2 - dollars::literal("8.00")), dollars::literal("0.00"));
  // 400 - 400 - 400 is -400: a valid intermediate value that fits the word, refused only when it
  // is stored.
  EXPECT_FAILURE(d.store(d - d - d), &rt::constraint_error, at_line(__LINE__, "range check failed"));
  // A location passed by hand replaces the caller's own, so the message names "ledger:7" instead
  // of this file.
  EXPECT_FAILURE(d.store(d - d - d, {"ledger", 7}), &rt::constraint_error,
                 "ledger:7 range check failed");
  EXPECT_EQ(d, dollars::literal("4.00"));
  // The sum of += is worked out wider than the word: a sum beyond the word
  // is out of the range, not an overflow.
  cents64 c = cents64::from_count(i64_max);
  EXPECT_FAILURE(c += c, &rt::constraint_error, at_line(__LINE__, "range check failed"));
  // -c is -i64_max, so subtracting it asks for 2 * i64_max. Negation itself cannot fail here,
  // which leaves the range check as the one that fires.
  EXPECT_FAILURE(c -= -c, &rt::constraint_error, at_line(__LINE__, "range check failed"));
  // Reaches 0 only if both failed updates above left c at i64_max.
  c -= cents64::from_count(i64_max);
  EXPECT_EQ(c.count(), 0);
  // The least count of the word is a sound unconstrained value, outside cents64.
  EXPECT_FAILURE(c.store(cents64::literal("-92233720368547758.07") - cents64::literal("0.01")), &rt::constraint_error, at_line(__LINE__, "range check failed"));
  // Cut to 32 bits, 2^32 would become 0, a valid dollars count. The check therefore has to see the
  // full 64-bit argument before it is narrowed.
  EXPECT_FAILURE((void)dollars::from_count(std::int64_t{1} << 32), &rt::constraint_error, at_line(__LINE__, "range check failed"));
  // clang-format on
  EXPECT_FAILURE((void)dollars::from_count(-1, {"ledger", 8}), &rt::constraint_error,
                 "ledger:8 range check failed");
}

// p / q rounded by mode, worked out from the floor of the exact quotient
// (the library works from the truncated one).
wide model_round(wide p, wide q, rounding mode) {
  // Moves the sign to p, so the remainder below can be compared with a positive q: 5 / -2 becomes
  // -5 / 2.
  if (q < 0) {
    p = -p;
    q = -q;
  }
  wide f = p / q;
  // Integer division in C++ cuts toward zero, so a negative inexact quotient is one too high for a
  // floor: -5 / 2 gives -2, corrected to -3, and r is then -5 + 6 = 1.
  if (p % q != 0 && p < 0) f -= 1;
  const wide r = p - f * q;  // 0 <= r < q
  // An exact quotient is the same in each mode. Returning here means that the cases below may
  // assume a true fraction between f and f + 1.
  if (r == 0) return f;
  switch (mode) {
    case rounding::toward_zero:
      // For a negative p the floor is the neighbour farther from zero, so the nearer one is f + 1:
      // -5 / 2 goes from -3 to -2.
      return p < 0 ? f + 1 : f;
    case rounding::floor:
      return f;
    case rounding::ceil:
      return f + 1;
    case rounding::half_away_from_zero:
      // On a tie a positive p moves up and a negative one stays at the floor, which is already
      // away from zero: 5 / 2 gives 3, -5 / 2 gives -3.
      return 2 * r > q || (2 * r == q && p > 0) ? f + 1 : f;
    case rounding::half_even:
      // On a tie an odd floor moves up to the even neighbour. The test is != 0 and not == 1
      // because the remainder of a negative odd number is -1: f = -3 becomes -2.
      return 2 * r > q || (2 * r == q && f % 2 != 0) ? f + 1 : f;
  }
  return f;
}

// Counts near multiples of q and its halves, where the modes differ, and
// anywhere else in lo .. hi.
struct numerators {
  // The fixed seed repeats the same cases on each run of a build, so a failure can be reproduced.
  std::mt19937_64 random{20261220};
  // Draws until a candidate falls within lo .. hi. q must not be zero, and the range must hold
  // reachable values or the loop does not end.
  wide next(wide q, wide lo, wide hi) {
    const wide aq = q < 0 ? -q : q;
    for (;;) {
      // One draw in four is a plain 64-bit number, the rest are built near a multiple of q. For a
      // 32-bit range the plain draws are nearly always rejected, so the built ones supply the
      // cases.
      const auto pick = random() % 4;
      const auto any = static_cast<std::int64_t>(random());
      wide p = any;
      if (pick != 0) {
        // The remainder keeps the sign of any, so m lies between -(hi / aq) and hi / aq. The + 1
        // includes the last multiple and keeps the modulus from being zero when aq exceeds hi.
        const wide m = any % (hi / aq + 1);
        // Offsets at the multiple, at or just around its half, and one short of the next multiple.
        // For 10 they are 0, 5, 6 and 9; for 7 they are 0, 3, 4 and 6, on both sides of 3.5.
        const wide rests[] = {0, aq / 2, aq / 2 + 1, aq - 1};
        p = m * aq + (random() % 2 ? 1 : -1) * rests[random() % 4];
      }
      if (p >= lo && p <= hi) return p;
    }
  }
  std::int64_t divisor() {
    const std::int64_t small[] = {1, 2, 3, 4, 10, 100, -1, -2, -10, -7};
    // Half the divisors come from the short list, where ties are common. The others are shifted by
    // 0 to 61 bits, which spreads them over many sizes and both signs.
    if (random() % 2) return small[random() % 10];
    const auto d = static_cast<std::int64_t>(random()) >> (random() % 62);
    // The shift can leave 0, which divide rejects, so it is replaced by a nonzero divisor.
    return d == 0 ? 3 : d;
  }
};

TEST(MoneyRounding, DivideMatchesTheExactQuotient) {
  struct {
    const char* label;
    std::int32_t count;
    std::int32_t n;
    // Expected counts by mode, in the order half away from zero, half even, toward zero, floor,
    // ceil. For -5 / 2 they are -3, -2, -2, -3 and -2.
    std::int32_t away, even, toward, down, up;
  } cases[] = {
      {"a half", 5, 2, 3, 2, 2, 2, 3},
      {"three halves", 3, 2, 2, 2, 1, 1, 2},
      {"a negative half", -5, 2, -3, -2, -2, -3, -2},
      {"by a negative divisor", 5, -2, -3, -2, -2, -3, -2},
      {"both negative", -7, -2, 4, 4, 3, 3, 4},
      {"below a half", 4, 3, 1, 1, 1, 1, 2},
      {"above a half", -5, 3, -2, -2, -1, -2, -1},
      {"exact", 300'000, 100'000, 3, 3, 3, 3, 3},
      {"zero", 0, -9, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto x = word32::unconstrained::from_count(c.count);
    EXPECT_EQ(divide(x, c.n, rounding::half_away_from_zero).count(), c.away);
    EXPECT_EQ(divide(x, c.n, rounding::half_even).count(), c.even);
    EXPECT_EQ(divide(x, c.n, rounding::toward_zero).count(), c.toward);
    EXPECT_EQ(divide(x, c.n, rounding::floor).count(), c.down);
    EXPECT_EQ(divide(x, c.n, rounding::ceil).count(), c.up);
  }
  // clang-format off
  EXPECT_FAILURE((void)divide(dollars::literal("1.00"), 0, rounding::floor), &rt::constraint_error, at_line(__LINE__, "divide by zero"));
  // clang-format on

  numerators gen;
  for (int i = 0; i < 20'000; ++i) {
    const std::int64_t n = gen.divisor();
    const auto p = static_cast<std::int64_t>(gen.next(n, -i64_max, i64_max));
    // Keeps the divisor within -999 .. 999 for the 32-bit type. A multiple of 1000 would leave 0,
    // so 7 stands in.
    const auto n32 = static_cast<std::int32_t>(n % 1000 == 0 ? 7 : n % 1000);
    const auto p32 = static_cast<std::int32_t>(gen.next(n32, -i32_max, i32_max));
    for (const rounding mode : all_modes) {
      SCOPED_TRACE(testing::Message() << p << " / " << n << ", mode " << static_cast<int>(mode));
      // ASSERT stops at the first mismatch, with p, n and the mode in the trace, so one bad
      // rounding rule does not print thousands of failures.
      ASSERT_EQ(divide(cents64::unconstrained::from_count(p), n, mode).count(),
                model_round(p, n, mode));
      ASSERT_EQ(divide(word32::unconstrained::from_count(p32), n32, mode).count(),
                model_round(p32, n32, mode));
    }
  }
}

TEST(MoneyRounding, RescaleMatchesTheExactValue) {
  // A half of the coarser unit, and either side of it.
  struct {
    const char* label;
    std::int32_t mills;
    // Expected counts in cents: 2'996 thousandths are 299.6 cents, so toward zero and floor give
    // 299 and the other modes 300.
    std::int32_t away, even, toward, down, up;
  } cases[] = {
      {"0.005", 5, 1, 0, 0, 0, 1},
      {"0.015", 15, 2, 2, 1, 1, 2},
      {"0.014", 14, 1, 1, 1, 1, 2},
      {"2.996", 2'996, 300, 300, 299, 299, 300},
      {"1.000", 1'000, 100, 100, 100, 100, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const mills m = mills::from_count(c.mills);
    // With no mode given, a tie goes away from zero: 5 thousandths are half a cent and become 1.
    EXPECT_EQ(rescale<dollars>(m).count(), c.away);
    EXPECT_EQ(rescale<dollars>(m, rounding::half_even).count(), c.even);
    EXPECT_EQ(rescale<dollars>(m, rounding::toward_zero).count(), c.toward);
    EXPECT_EQ(rescale<dollars>(m, rounding::floor).count(), c.down);
    EXPECT_EQ(rescale<dollars>(m, rounding::ceil).count(), c.up);
    // The negative is rescaled to cents64 because dollars holds nothing below zero. Half away from
    // zero mirrors exactly, while the floor of a negative is the negated ceil: -1.5 cents gives
    // -2.
    const auto negative = -m;
    EXPECT_EQ(rescale<cents64>(negative).count(), -c.away);
    EXPECT_EQ(rescale<cents64>(negative, rounding::floor).count(), -c.up);
  }
  // Finer is exact; the word and the range are checked at the caller.
  EXPECT_EQ(rescale<mills>(dollars::literal("100000.00")).count(), 100'000'000);
  EXPECT_EQ(rescale<micros>(dollars::literal("100000.00")).count(), 100'000'000'000);
  // 1'234'999 cents over 10'000 is 123.4999 and rounds down; one cent more makes 123.5, a tie that
  // goes up to 124.
  EXPECT_EQ(rescale<hundreds>(dollars::literal("12349.99")).count(), 123);
  EXPECT_EQ(rescale<hundreds>(dollars::literal("12350.00")).count(), 124);
  EXPECT_EQ(rescale<dollars>(hundreds::literal("1000")), dollars::literal("1000.00"));
  EXPECT_EQ(rescale<cents64::unconstrained>(mills::literal("0.005"), rounding::half_even).count(),
            0);
  // clang-format off
  EXPECT_FAILURE((void)rescale<word32>(cents64::from_count(i64_max)), &rt::constraint_error, at_line(__LINE__, "overflow check failed"));
  EXPECT_FAILURE((void)rescale<micros>(cents64::from_count(i64_max)), &rt::constraint_error, at_line(__LINE__, "overflow check failed"));
  // The value is 10'000'000.5 cents and rounds to 10'000'001, one past the top. The range is
  // checked after rounding, so floor makes the same value fit just below.
  EXPECT_FAILURE((void)rescale<dollars>(micros::literal("100000.005")), &rt::constraint_error, at_line(__LINE__, "range check failed"));
  // clang-format on
  EXPECT_EQ(rescale<dollars>(micros::literal("100000.005"), rounding::floor),
            dollars::literal("100000.00"));

  numerators gen;
  for (int i = 0; i < 20'000; ++i) {
    // One cent is 10'000 millionths, so that divisor puts the numerators near whole cents and half
    // cents.
    const auto p = static_cast<std::int64_t>(gen.next(10'000, -i64_max, i64_max));
    const micros m = micros::from_count(p);
    for (const rounding mode : all_modes) {
      SCOPED_TRACE(testing::Message() << p << " millionths, mode " << static_cast<int>(mode));
      ASSERT_EQ(rescale<cents64>(m, mode).count(), model_round(p, 10'000, mode));
    }
    // Up to the finer Scale: exact, or beyond the word.
    const cents64 c = cents64::from_count(p);
    const wide exact = wide{p} * 10'000;
    // The least 64-bit count is not a multiple of 10'000, so exact can never equal it, and these
    // symmetric ends fully separate what fits from what must fail.
    if (exact >= -i64_max && exact <= i64_max) {
      ASSERT_EQ(rescale<micros>(c).count(), exact);
    } else {
      ASSERT_THROW((void)rescale<micros>(c), rt::failure) << p;
    }
  }
}

TEST(MoneyLiteral, TextGivesTheCountAtCompileTime) {
  static_assert(dollars::literal("0.03").count() == 3);
  static_assert(dollars::literal("3000.00").count() == 300'000);
  static_assert(dollars::literal("3000").count() == 300'000);
  // A single digit after the point counts tenths: .5 is 50 cents, not 5.
  static_assert(dollars::literal("3000.5").count() == 300'050);
  static_assert(dollars::literal("+0.10").count() == 10);
  static_assert(dollars::literal("000100000.00") == dollars::literal("100000"));
  static_assert(dollars::literal("0") == dollars::literal("-0.00"));
  static_assert(mills::literal("1.005").count() == 1'005);
  static_assert(hundreds::literal("12300").count() == 123);
  static_assert(cents64::literal("-92233720368547758.07").count() == -i64_max);
  static_assert(cents64::literal("92233720368547758.07").count() == i64_max);
  // Nothing else is a literal; each of these is a compile error, and
  // arith_compile_cases.cpp shows the range and the places.
  constexpr auto refused = [](std::string_view text) {
    // literal_count reports bad text by throwing a const char*. Called at run time, as here, that
    // can be caught and turned into a bool, where a constexpr literal would stop the build.
    try {
      (void)money::detail::arith::literal_count<std::int32_t>(text, 2, 0, 10'000'000);
      return false;
    } catch (const char*) {
      return true;
    }
  };
  // The first ten are malformed. The others are well formed but have too many places, lie just
  // outside either end of the range, or are far too long for the word.
  for (const char* text : {"", "-", ".5", "5.", "1.2.3", "1e2", "1_000", " 1", "1 ", "0x10",
                           "0.001", "100000.01", "-0.01", "99999999999999999999999999999999"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(refused(text));
  }
  // The control case: the top of the range is accepted, so the refusals above do not come from a
  // function that refuses everything.
  EXPECT_FALSE(refused("100000.00"));
}

// The parts add up to the total, each within one unit of its exact share.
template <class X>
void expect_exact_split(X total, const std::vector<X>& parts,
                        const std::vector<std::int64_t>& ratios) {
  // Both sums are 128-bit because the ratios alone may add up to more than 64 bits hold.
  wide sum = 0, ratio_sum = 0;
  for (const auto r : ratios) ratio_sum += r;
  ASSERT_EQ(parts.size(), ratios.size());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    sum += parts[i].count();
    const wide share = wide{total.count()} * ratios[i];
    // Compares without dividing, so nothing is rounded: part * ratio_sum and total * ratio differ
    // by less than ratio_sum exactly when the part is less than one unit off. For 34 of 100 in
    // thirds, 102 - 100 = 2 is below 3.
    const wide diff = wide{parts[i].count()} * ratio_sum - share;
    EXPECT_TRUE(diff > -ratio_sum && diff < ratio_sum) << "part " << i;
  }
  EXPECT_EQ(sum, wide{total.count()});
}

TEST(MoneyAllocate, PartsAddUpToTheTotal) {
  const auto counts = [](const auto& parts) {
    std::vector<std::int64_t> c;
    for (const auto& p : parts) c.push_back(p.count());
    return c;
  };
  using v = std::vector<std::int64_t>;
  // 100 is 3 * 33 + 1, and the unit left over goes to the first part.
  EXPECT_EQ(counts(allocate(dollars::literal("1.00"), 3)), (v{34, 33, 33}));
  EXPECT_EQ(counts(allocate(dollars::literal("0.02"), 5)), (v{1, 1, 0, 0, 0}));
  EXPECT_EQ(counts(allocate(dollars::literal("0"), 2)), (v{0, 0}));
  EXPECT_EQ(counts(allocate(dollars::literal("100000.00"), 1)), (v{10'000'000}));
  // A negative total mirrors the positive split, with the larger magnitude first.
  EXPECT_EQ(counts(allocate(-dollars::literal("1.00"), 3)), (v{-34, -33, -33}));
  // The exact shares are 1.5 and 3.5. Cut to 1 and 3 they leave one unit, which the first part
  // takes.
  EXPECT_EQ(counts(allocate(cents64::literal("0.05"), {3, 7})), (v{2, 3}));
  // The leftover unit skips the part with ratio 0, which must get nothing, and goes to the next
  // one.
  EXPECT_EQ(counts(allocate(cents64::literal("0.03"), {0, 1, 1})), (v{0, 2, 1}));
  EXPECT_EQ(counts(allocate(cents64::literal("-0.10"), {1, 1, 1})), (v{-4, -3, -3}));
  // The exact shares are 3.33, 0 and 6.67. The leftover unit goes to the earliest part with a
  // nonzero ratio, not to the one with the largest fraction.
  EXPECT_EQ(counts(allocate(cents64::literal("0.10"), std::vector<unsigned>{1, 0, 2})),
            (v{4, 0, 6}));
  const cents64 most = cents64::from_count(i64_max);
  // The two ratios add up to nearly twice the 64-bit maximum, so their sum must be held wider. The
  // total is odd, and the first half gets the extra unit.
  EXPECT_EQ(counts(allocate(most, {i64_max, i64_max})), (v{i64_max / 2 + 1, i64_max / 2}));
  static_assert(std::is_same_v<decltype(allocate(dollars{}, 2)), std::vector<dollars>>);

  // clang-format off
  EXPECT_FAILURE((void)allocate(dollars::literal("1.00"), 0), &rt::constraint_error, at_line(__LINE__, "range check failed"));
  // The ratios add up to 1, so checking the sum alone would let the negative one through.
  EXPECT_FAILURE((void)allocate(dollars::literal("1.00"), {1, -1, 1}), &rt::constraint_error, at_line(__LINE__, "range check failed"));
  EXPECT_FAILURE((void)allocate(dollars::literal("1.00"), {0, 0}), &rt::constraint_error, at_line(__LINE__, "range check failed"));
  // A part of a type whose range leaves 0 out may fall outside it.
  EXPECT_FAILURE((void)allocate(price::literal("0.03"), 4), &rt::constraint_error, at_line(__LINE__, "range check failed"));
  // clang-format on

  std::mt19937_64 random(7);
  for (int i = 0; i < 2'000; ++i) {
    // The shift of at least one bit keeps the magnitude within i64_max, so the cast and the change
    // of sign cannot overflow. Larger shifts give small totals, down to 0.
    const cents64 total = cents64::from_count(
        static_cast<std::int64_t>(random() >> (1 + random() % 63)) * (random() % 2 ? 1 : -1));
    const auto n = 1 + random() % 12;
    // The ones serve as the ratios against which the split into n equal parts is judged.
    std::vector<std::int64_t> ratios, ones(n, 1);
    for (std::uint64_t k = 0; k < n; ++k)
      ratios.push_back(
          static_cast<std::int64_t>(random() % 4 == 0 ? 0 : random() >> (33 + random() % 31)));
    // Setting the low bit makes one ratio nonzero, since ratios that are all zero would be
    // rejected.
    ratios[random() % n] |= 1;
    SCOPED_TRACE(testing::Message() << total.count() << " in " << n);
    expect_exact_split(total, allocate(total, n), ones);
    expect_exact_split(total, allocate(total, ratios), ratios);
  }
}

TEST(MoneyHash, EqualValuesHashAlike) {
  const std::hash<dollars> h;
  // The same 1'250 cents reached as a literal and as a checked sum must hash alike.
  EXPECT_EQ(h(dollars::literal("12.50")),
            h(dollars::checked(dollars::literal("12.00") + dollars::literal("0.50"))));
  // The product has the unconstrained type, yet it equals a dollars value of 6 cents, so the two
  // hash specialisations have to agree.
  EXPECT_EQ(std::hash<dollars::unconstrained>{}(dollars::literal("0.03") * 2),
            h(dollars::literal("0.06")));
  std::unordered_set<cents64> seen;
  for (const char* text : {"0.01", "-0.01", "0.01", "92233720368547758.07"})
    seen.insert(cents64::parse(text));
  // Four texts give three values, because "0.01" appears twice and the sign keeps "-0.01" apart.
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen.count(cents64::literal("-0.01")), 1u);
}

// A small ledger as a user writes it, with no count in sight.
TEST(MoneyLedger, AccountsSplitAndTotal) {
  std::unordered_map<std::string, dollars> accounts;
  const dollars rent = dollars::literal("1000.00");
  const auto shares = allocate(rent, 3);
  const char* tenants[] = {"ann", "bob", "cy"};
  // The map creates each account on first use, and += relies on that new value being 0.00. The
  // shares are 333.34, 333.33 and 333.33.
  for (std::size_t i = 0; i < shares.size(); ++i) accounts[tenants[i]] += shares[i];
  // 166.67 * 2 is 333.34, which takes the first account exactly to 0.00, the lowest balance
  // dollars allows.
  accounts["ann"] -= dollars::literal("166.67") * 2;
  dollars total;
  // Each addition is range-checked, but the map's unspecified order does not matter: the balances
  // are not negative, so no partial sum exceeds the final 666.66.
  for (const auto& [name, balance] : accounts) total += balance;
  EXPECT_EQ(total, rent - dollars::literal("333.34"));
  EXPECT_EQ(accounts["ann"], dollars::literal("0.00"));
  EXPECT_EQ(accounts["bob"], accounts["cy"]);
  // clang-format off
  EXPECT_FAILURE(accounts["ann"] -= dollars::literal("0.01"), &rt::constraint_error, at_line(__LINE__, "range check failed"));
  // clang-format on
  const auto change = cents64::literal("0") - rescale<cents64>(accounts["bob"]);
  // The change is -333.33, which the signed cents64 type can express, and abs brings it back to
  // the balance of the third account.
  EXPECT_EQ(abs(change), rescale<cents64>(accounts["cy"]));
}

}  // namespace
