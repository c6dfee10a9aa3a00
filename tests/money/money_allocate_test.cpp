// allocate of an amount into n parts when the parts cannot be had: an n
// that no vector holds or that memory cannot take is storage_error at the
// caller's place, never a std::bad_alloc or a std::length_error, and the
// next allocate is served as before. Linked with the counting operator new,
// which throws std::bad_alloc where malloc gives nothing; under the
// sanitizers malloc gives nothing for a size it refuses rather than ending
// the program.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <coinfold/money/allocate.h>
#include <coinfold/money/dollars.h>
#include "tests/support/allocation_count.h"
#include "tests/support/failure.h"

extern "C" const char* __asan_default_options();  // NOLINT(bugprone-reserved-identifier)
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1";
}
extern "C" const char* __tsan_default_options();  // NOLINT(bugprone-reserved-identifier)
extern "C" const char* __tsan_default_options() {
  return "allocator_may_return_null=1";
}

namespace {

__extension__ typedef __int128 wide;  // NOLINT(modernize-use-using)

namespace rt = coinfold::runtime;
namespace money = coinfold::money;
using money::cents64;
using money::dollars;
using word64 = money::fixed_decimal_64<2, std::numeric_limits<std::int64_t>::min(),
                                       std::numeric_limits<std::int64_t>::max(), 18, 2>;

std::string at_line(int line) {
  return "money_allocate_test.cpp:" + std::to_string(line) + " out of memory for the parts";
}

template <class X>
std::vector<typename X::rep> counts(const std::vector<X>& parts) {
  std::vector<typename X::rep> c;
  for (const X& p : parts) c.push_back(p.count());
  return c;
}

TEST(MoneyAllocate, PartsThatCannotBeHadAreStorageError) {
  constexpr std::int64_t two_40 = std::int64_t{1} << 40;
  constexpr std::int64_t two_62 = std::int64_t{1} << 62;
  constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  const dollars rent = dollars::literal("100.00");
  // Each on its own line: the failure names it.
  const auto none = &rt::storage_error;
  const cents64 dime = cents64::literal("0.10");
  EXPECT_FAILURE((void)allocate(rent, two_40), none, at_line(__LINE__));
  EXPECT_FAILURE((void)allocate(rent, two_62), none, at_line(__LINE__));
  EXPECT_FAILURE((void)allocate(rent, most), none, at_line(__LINE__));
  EXPECT_FAILURE((void)allocate(-dime, two_40), none, at_line(__LINE__));
  EXPECT_FAILURE((void)allocate(dime, two_62), none, at_line(__LINE__));
  // The memory is there again for the next.
  EXPECT_EQ(counts(allocate(rent, 3)), (std::vector<std::int32_t>{3334, 3333, 3333}));
}

// Memory refused for a small n is the same failure.
TEST(MoneyAllocate, MemoryRefusedIsStorageError) {
  const dollars rent = dollars::literal("100.00");
  const auto refused = [&](int n) {
    coinfold::testing::refused_allocations none;
    return allocate(rent, n);
  };
  EXPECT_FAILURE((void)refused(3), &rt::storage_error, at_line(__LINE__ - 2));
  EXPECT_EQ(counts(allocate(rent, 3)), (std::vector<std::int32_t>{3334, 3333, 3333}));
}

// The equal parts against a 128-bit model over signs, totals and n around
// the count.
TEST(MoneyAllocate, EqualPartsAgainstAModel) {
  for (const std::int64_t count :
       {std::int64_t{0}, std::int64_t{1}, std::int64_t{-1}, std::int64_t{7}, std::int64_t{-7},
        std::int64_t{1'000'003}, std::numeric_limits<std::int64_t>::min(),
        std::numeric_limits<std::int64_t>::max()}) {
    for (const int n : {1, 2, 3, 7, 8, 9, 64}) {
      SCOPED_TRACE(std::to_string(count) + " in " + std::to_string(n));
      const auto parts = counts(allocate(word64::from_count(count), n));
      ASSERT_EQ(parts.size(), static_cast<std::size_t>(n));
      wide sum = 0;
      for (const std::int64_t p : parts) sum += p;
      EXPECT_EQ(sum, count);
      const wide share = static_cast<wide>(count) / n;
      const wide rest = static_cast<wide>(count) % n;
      for (int i = 0; i < n; ++i) {
        const wide want = share + (i < (rest < 0 ? -rest : rest) ? (rest < 0 ? -1 : 1) : 0);
        EXPECT_EQ(parts[static_cast<std::size_t>(i)], want) << "part " << i;
      }
    }
  }
}

}  // namespace
