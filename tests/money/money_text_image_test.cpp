// The typed text paths against the run-time image: to_chars, to_string and
// << of every Scale (negative, zero, within the places, past them, past the
// count's digits), every Aft (0, below the Scale, which rounds, and above
// it), Fore from 0 to wider than any value, 32- and 64-bit counts, give the
// bytes decimal_text gives for the same count at the same layout, for the
// ends of each word, the powers of ten and the ties around them, and
// counts at random.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <coinfold/money/chars.h>
#include <coinfold/money/dollars.h>
#include <coinfold/money/ostream.h>

namespace {

namespace money = coinfold::money;

template <class Rep, int Scale, int Fore, int Aft>
using full = money::basic_fixed_decimal<Rep, Scale, std::numeric_limits<Rep>::min(),
                                        std::numeric_limits<Rep>::max(), Fore, Aft>;

// The ends of the word, 0 and ±1, and ±10^k, ±(10^k - 1), ±5 * 10^k and
// ±(5 * 10^k - 1), which carry or tie wherever the places are cut.
template <class Rep>
std::vector<Rep> edge_counts() {
  std::vector<Rep> v = {0,
                        1,
                        -1,
                        std::numeric_limits<Rep>::min(),
                        std::numeric_limits<Rep>::max(),
                        static_cast<Rep>(std::numeric_limits<Rep>::min() + 1)};
  for (std::int64_t p = 1; p <= std::numeric_limits<Rep>::max() / 10; p *= 10) {
    for (const std::int64_t c : {p * 10, p * 10 - 1, p * 5, p * 5 - 1, p * 5 + 1}) {
      if (c > std::numeric_limits<Rep>::max()) continue;
      v.push_back(static_cast<Rep>(c));
      v.push_back(static_cast<Rep>(-c));
    }
  }
  return v;
}

template <class T>
void agrees_with_the_image(std::mt19937_64& random) {
  using Rep = typename T::rep;
  std::vector<Rep> counts = edge_counts<Rep>();
  for (int i = 0; i < 300; ++i) {
    const auto u = random();
    // Counts of every length, not only the long ones a uniform draw gives.
    const int shift = static_cast<int>(u % (8 * sizeof(Rep)));
    counts.push_back(static_cast<Rep>(static_cast<Rep>(random()) >> shift));
  }
  for (const Rep count : counts) {
    if (count < T::first || count > T::last) continue;
    const T x = T::from_count(count);
    const std::string label = "scale " + std::to_string(T::scale) + " fore " +
                              std::to_string(T::fore) + " aft " + std::to_string(T::aft) +
                              " count " + std::to_string(count);
    const std::string want = money::decimal_text(count, T::scale, 0, T::aft, 0);
    const std::string wide = money::decimal_text(count, T::scale, T::fore, T::aft, 0);
    // to_chars into the room every value has, then into exactly the image's
    // length and one less, with guard bytes around.
    char text[money::chars_room<T>];
    const auto r = to_chars(text, text + sizeof text, x);
    ASSERT_EQ(r.ec, std::errc{}) << label;
    ASSERT_EQ(std::string(text, r.ptr), want) << label;
    char guarded[money::chars_room<T> + 16];
    const std::size_t n = want.size();
    for (const std::size_t room : {n, n - 1}) {
      std::memset(guarded, '#', sizeof guarded);
      const auto e = to_chars(guarded + 8, guarded + 8 + room, x);
      if (room == n) {
        EXPECT_EQ(e.ec, std::errc{}) << label;
        EXPECT_EQ(std::string(guarded + 8, e.ptr), want) << label;
      } else {
        EXPECT_EQ(e.ec, std::errc::value_too_large) << label;
        EXPECT_EQ(e.ptr, guarded + 8 + room) << label;
      }
      for (std::size_t g = 0; g < 8; ++g) EXPECT_EQ(guarded[g], '#') << label;
      for (std::size_t g = 8 + room; g < sizeof guarded; ++g) EXPECT_EQ(guarded[g], '#') << label;
    }
    ASSERT_EQ(to_string(x), wide) << label;
    std::ostringstream out;
    out << x;
    ASSERT_EQ(out.str(), want) << label;
  }
}

template <class... T>
void all_agree(std::mt19937_64& random) {
  (agrees_with_the_image<T>(random), ...);
}

TEST(MoneyTextImage, EveryLayoutGivesTheRunTimeImage) {
  std::mt19937_64 random(26);
  using i32 = std::int32_t;
  using i64 = std::int64_t;
  all_agree<money::dollars, money::cents64,
            // The places: none, fewer than the Scale (rounded), as many, more.
            full<i32, 2, 0, 0>, full<i32, 2, 3, 1>, full<i32, 2, 1, 2>, full<i32, 2, 0, 5>,
            full<i32, 0, 0, 0>, full<i32, 0, 4, 1>, full<i32, 0, 2, 3>, full<i32, 1, 0, 1>,
            full<i32, 3, 5, 3>, full<i32, 3, 0, 2>, full<i32, 4, 2, 2>, full<i32, 4, 1, 0>,
            full<i32, 9, 0, 9>, full<i32, 9, 3, 4>, full<i32, 9, 0, 1>, full<i32, 10, 0, 2>,
            full<i32, 10, 0, 10>, full<i32, 12, 1, 12>, full<i32, 20, 0, 25>, full<i32, 11, 0, 1>,
            full<i32, 30, 0, 2>,
            // A step of 10 and more: the zeros after the digits.
            full<i32, -1, 0, 1>, full<i32, -2, 6, 0>, full<i32, -5, 0, 3>, full<i32, -9, 0, 1>,
            // Fore wider than any value, and as wide as some.
            full<i32, 2, 30, 2>, full<i32, 2, 11, 2>, full<i32, 2, 12, 2>, full<i32, -3, 20, 1>,
            full<i64, 2, 0, 2>, full<i64, 2, 18, 2>, full<i64, 2, 30, 2>, full<i64, 0, 0, 0>,
            full<i64, 4, 0, 2>, full<i64, 4, 7, 4>, full<i64, 1, 0, 3>, full<i64, 18, 0, 18>,
            full<i64, 18, 0, 1>, full<i64, 19, 0, 1>, full<i64, 19, 0, 19>, full<i64, 19, 2, 0>,
            full<i64, 20, 0, 1>, full<i64, 21, 0, 2>, full<i64, 25, 1, 30>, full<i64, -1, 0, 1>,
            full<i64, -4, 3, 2>, full<i64, -18, 0, 1>>(random);
}

}  // namespace
