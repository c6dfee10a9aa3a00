// Writes random cases of the money math with what the library gives for
// each, one a line, for check_math.py to recompute exactly. The inputs are
// weighted to the edges: the ends of every type and word, ties at exactly
// half a unit, the largest rates, negative amounts.
//
//   mul <mode> <a> <a_scale> <r> <r_scale> <to_scale> <to_first> <to_last> <rep_bits> <result>
//   sum <mode> <a> <a_scale> <r> <r_scale> <b> <b_scale> <s> <s_scale> <to_scale> <to_first>
//       <to_last> <rep_bits> <result>
//   wide <mode> <count> <scale> <to_scale> <to_first> <to_last> <rep_bits> <result>
//   ratio <mode> <a> <b> <r_scale> <result>
//   split <rule> <total> <n> <ratio>... = <part>...
//
// A result is a count, "overflow", "range" or "divide", as the failure it
// raised names.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <coinfold/money/allocate.h>
#include <coinfold/money/amount.h>
#include <coinfold/money/dollars.h>
#include <coinfold/money/exchange.h>
#include <coinfold/money/product.h>
#include <coinfold/money/rate.h>
#include <coinfold/runtime/exceptions.h>

namespace {

namespace money = coinfold::money;
namespace rt = coinfold::runtime;
using money::rounding;
__extension__ typedef __int128 wide;
__extension__ typedef unsigned __int128 wide_unsigned;

constexpr std::int64_t i64_max = std::numeric_limits<std::int64_t>::max();
constexpr std::int32_t i32_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t i32_max = std::numeric_limits<std::int32_t>::max();

using word32 = money::fixed_decimal<2, i32_min, i32_max, 9, 2>;
using mills = money::fixed_decimal_64<3, -1'000'000'000'000, 1'000'000'000'000, 10, 3>;
using whole = money::fixed_decimal_64<0, -i64_max, i64_max, 19, 0>;

std::mt19937_64 gen(20250125);

const rounding modes[] = {rounding::half_away_from_zero, rounding::half_even, rounding::toward_zero,
                          rounding::floor, rounding::ceil};
const char* const mode_names[] = {"half_away_from_zero", "half_even", "toward_zero", "floor",
                                  "ceil"};

std::string text(wide v) {
  if (v == 0) return "0";
  const bool negative = v < 0;
  wide_unsigned m = negative ? 0 - static_cast<wide_unsigned>(v) : v;
  std::string s;
  while (m != 0) {
    s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
    m /= 10;
  }
  return negative ? "-" + s : s;
}

// A count in first .. last weighted to the ends, to small values, and to
// values near half a unit of the powers of ten.
std::int64_t pick(std::int64_t first, std::int64_t last) {
  const auto in = [&](wide v) {
    return static_cast<std::int64_t>(v < first ? first : v > last ? last : v);
  };
  switch (gen() % 8) {
    case 0: {
      const std::int64_t ends[] = {first, last, first + 1, last - 1, 0, 1, -1};
      return in(ends[gen() % 7]);
    }
    case 1:
      return in(static_cast<std::int64_t>(gen() % 2001) - 1000);
    case 2: {
      // 5 * 10^k, ±, odd multiples: ties after a product or a rescale.
      wide p = 5;
      for (int k = static_cast<int>(gen() % 18); k > 0; --k) p *= 10;
      const wide odd = static_cast<wide>(gen() % 9) * 2 + 1;
      return in((gen() % 2 ? 1 : -1) * p * odd);
    }
    case 3: {
      // Near the ends, by a little.
      const std::int64_t d = static_cast<std::int64_t>(gen() % 1000);
      return gen() % 2 ? in(static_cast<wide>(last) - d) : in(static_cast<wide>(first) + d);
    }
    default: {
      const wide_unsigned span = static_cast<wide_unsigned>(static_cast<wide>(last) - first) + 1;
      const wide_unsigned r = (static_cast<wide_unsigned>(gen()) << 64 | gen()) % span;
      return static_cast<std::int64_t>(first + static_cast<wide>(r));
    }
  }
}

// A rate of R places: half of them within ±100, the rest over the word.
template <int R>
money::rate<R> pick_rate() {
  std::int64_t most = 100;
  for (int k = 0; k < R && most < i64_max / 10; ++k) most *= 10;
  return money::rate<R>::from_count(gen() % 2 ? pick(-most, most) : pick(-i64_max, i64_max));
}

template <class F>
std::string outcome(F&& f) {
  try {
    return text(f());
  } catch (const rt::failure&) {
    const std::string m{rt::exception_message(rt::current_occurrence())};
    if (m.find("overflow check failed") != std::string::npos) return "overflow";
    if (m.find("range check failed") != std::string::npos) return "range";
    if (m.find("divide by zero") != std::string::npos) return "divide";
    return "other:" + m;
  }
}

template <class To>
void print_to() {
  std::printf(" %d %s %s %d", To::scale, text(To::first).c_str(), text(To::last).c_str(),
              static_cast<int>(8 * sizeof(typename To::rep)));
}

template <class A, int R, class To>
void mul(int n) {
  for (int i = 0; i < n; ++i) {
    const auto a = A::from_count(pick(A::first, A::last));
    const auto r = pick_rate<R>();
    const int m = static_cast<int>(gen() % 5);
    const std::string got =
        outcome([&] { return static_cast<wide>(money::multiply<To>(a, r, modes[m]).count()); });
    std::printf("mul %s %s %d %s %d", mode_names[m], text(a.count()).c_str(), A::scale,
                text(r.count()).c_str(), R);
    print_to<To>();
    std::printf(" %s\n", got.c_str());
  }
}

// Conversions between currencies, written as the products they are.
template <money::currency_code F, money::currency_code T, int R>
void convert(int n) {
  using A = money::amount<F>;
  using To = money::amount<T>;
  for (int i = 0; i < n; ++i) {
    const auto a = A::from_count(pick(A::first, A::last));
    const auto fx = money::exchange_rate<F, T, R>(pick_rate<R>());
    const int m = static_cast<int>(gen() % 5);
    const std::string got =
        outcome([&] { return static_cast<wide>(money::convert(a, fx, modes[m]).count()); });
    std::printf("mul %s %s %d %s %d", mode_names[m], text(a.count()).c_str(), A::scale,
                text(fx.count()).c_str(), R);
    print_to<To>();
    std::printf(" %s\n", got.c_str());
  }
}

template <class A, int R1, class B, int R2, class To>
void sum(int n) {
  static_assert(A::scale + R1 == B::scale + R2);
  for (int i = 0; i < n; ++i) {
    const auto a = A::from_count(pick(A::first, A::last));
    const auto r = pick_rate<R1>();
    const auto b = B::from_count(pick(B::first, B::last));
    const auto s = pick_rate<R2>();
    const int m = static_cast<int>(gen() % 5);
    const std::string got = outcome(
        [&] { return static_cast<wide>(money::rescale<To>(a * r - b * s, modes[m]).count()); });
    std::printf("sum %s %s %d %s %d %s %d %s %d", mode_names[m], text(a.count()).c_str(), A::scale,
                text(r.count()).c_str(), R1, text(-static_cast<wide>(b.count())).c_str(), B::scale,
                text(s.count()).c_str(), R2);
    print_to<To>();
    std::printf(" %s\n", got.c_str());
  }
}

// A wide count at the edges of the word and of ties, rescaled to To.
template <int S, class To>
void wide_rescale(int n) {
  for (int i = 0; i < n; ++i) {
    wide c;
    switch (gen() % 4) {
      case 0:
        c = gen() % 2 ? std::numeric_limits<wide>::max() - static_cast<wide>(gen() % 3)
                      : std::numeric_limits<wide>::min() + static_cast<wide>(gen() % 3);
        break;
      case 1: {
        // An exact half of a unit of To, and its neighbours.
        const int k = S - To::scale < 38 ? S - To::scale : 38;
        wide p = 1;
        for (int j = 0; j < k; ++j) p *= 10;
        const wide most = std::numeric_limits<wide>::max() / p / 2;
        const wide q = static_cast<wide>(pick(-i64_max, i64_max)) % (most > 0 ? most : 1);
        c = q * p + p / 2 + static_cast<wide>(gen() % 3) - 1;
        if (gen() % 2) c = -c;
        break;
      }
      default:
        c = static_cast<wide>(static_cast<wide_unsigned>(gen()) << 64 | gen()) >> (gen() % 120);
    }
    const int m = static_cast<int>(gen() % 5);
    const std::string got = outcome([&] {
      return static_cast<wide>(
          money::rescale<To>(money::wide_decimal<S>::from_count(c), modes[m]).count());
    });
    std::printf("wide %s %s %d", mode_names[m], text(c).c_str(), S);
    print_to<To>();
    std::printf(" %s\n", got.c_str());
  }
}

template <class A, int R>
void ratio(int n) {
  for (int i = 0; i < n; ++i) {
    const auto a = A::from_count(pick(A::first, A::last));
    const auto b = A::from_count(gen() % 4 == 0 ? pick(std::max<std::int64_t>(A::first, -3), 3)
                                                : pick(A::first, A::last));
    const int m = static_cast<int>(gen() % 5);
    const std::string got = outcome(
        [&] { return static_cast<wide>(money::ratio<money::rate<R>>(a, b, modes[m]).count()); });
    std::printf("ratio %s %s %s %d %s\n", mode_names[m], text(a.count()).c_str(),
                text(b.count()).c_str(), R, got.c_str());
  }
}

template <class A>
void split(int n) {
  for (int i = 0; i < n; ++i) {
    const auto total = A::from_count(pick(A::first, A::last));
    std::vector<std::int64_t> ratios(1 + gen() % 7);
    for (auto& r : ratios)
      r = gen() % 5 == 0   ? 0
          : gen() % 3 == 0 ? pick(0, 1'000'000'000)
                           : static_cast<std::int64_t>(gen() % 10);
    if (gen() % 3 == 0) ratios.back() += 1;
    const bool largest = gen() % 2 == 0;
    std::string got;
    try {
      const auto parts = largest ? money::allocate(total, ratios, money::largest_remainder)
                                 : money::allocate(total, ratios);
      for (const auto& p : parts) got += " " + text(p.count());
    } catch (const rt::failure&) {
      got = " range";
    }
    std::printf("split %s %s %zu", largest ? "largest_remainder" : "in_order",
                text(total.count()).c_str(), ratios.size());
    for (const auto r : ratios) std::printf(" %s", text(r).c_str());
    std::printf(" =%s\n", got.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 2000;
  mul<money::dollars, 5, money::dollars>(n);
  mul<money::dollars, 0, money::cents64>(n / 4);
  mul<money::cents64, 5, money::cents64>(n);
  mul<money::cents64, 18, money::cents64>(n);
  mul<word32, 3, word32>(n);
  mul<mills, 4, money::dollars>(n);
  mul<whole, 18, whole>(n);
  mul<money::cents64, 9, mills>(n);
  sum<money::dollars, 5, mills, 4, money::dollars>(n);
  sum<money::cents64, 18, money::cents64, 18, money::cents64>(n);
  wide_rescale<7, money::dollars>(n / 2);
  wide_rescale<20, money::cents64>(n / 2);
  wide_rescale<39, money::cents64>(n / 4);
  wide_rescale<41, whole>(n / 4);
  wide_rescale<0, money::cents64>(n / 4);
  ratio<money::dollars, 4>(n);
  ratio<money::cents64, 18>(n);
  ratio<money::cents64, 0>(n);
  convert<"USD", "EUR", 4>(n);
  convert<"USD", "JPY", 3>(n);
  convert<"JPY", "KWD", 9>(n);
  convert<"BHD", "CLF", 18>(n / 2);
  split<money::dollars>(n);
  split<money::cents64>(n);
}
