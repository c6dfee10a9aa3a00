// Every 32-bit value imaged at scale 2 with two places scans back to itself,
// by scan_decimal and by the extended steps alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <coinfold/conversions/internal/img_dec.h>
#include <coinfold/conversions/internal/soft_extended.h>
#include <coinfold/conversions/internal/val_dec.h>
#include <coinfold/conversions/internal/val_real.h>
#include <coinfold/runtime/exceptions.h>

namespace coinfold::decimal {
namespace {

constexpr int scale = 2;
constexpr int fore = 1;
constexpr int aft = 2;

// Nothing is expected to fail; a failure is counted, and its message is not
// read, since the one current occurrence is shared by the threads.
bool round_trips(std::int32_t v) {
  char image[64];  // at most 12 characters: sign, 8 digits, point, 2 places
  int length = 0;
  set_image_decimal(v, image, length, scale, fore, aft, 0);
  const std::string_view s(image, static_cast<std::size_t>(length));
  try {
    int p = 0;
    if (scan_decimal(s, p, length - 1, scale) != v || p != length) return false;
    int q = 0;
    const auto w = scaled_value(scan_real(s, q, length - 1), scale);
    if (static_cast<std::int64_t>(w) != v || q != length) return false;
    // The software arithmetic too, where it is not the default.
    int r = 0;
    const auto u = scaled_value(scan_real<soft_extended>(s, r, length - 1), scale);
    return static_cast<std::int64_t>(u) == v && r == length;
  } catch (const runtime::failure&) {
    return false;
  }
}

TEST(RoundTrip, EveryInt32AtScale2) {
  constexpr std::uint64_t count = std::uint64_t{1} << 32;
  constexpr std::uint64_t chunk = std::uint64_t{1} << 22;
  std::atomic<std::uint64_t> next{0};
  std::atomic<std::uint64_t> failures{0};
  std::mutex mutex;
  std::vector<std::int32_t> examples;

  auto work = [&] {
    for (;;) {
      const std::uint64_t first = next.fetch_add(chunk);
      if (first >= count) return;
      for (std::uint64_t i = first; i < first + chunk; ++i) {
        const auto v = static_cast<std::int32_t>(static_cast<std::uint32_t>(i));
        if (round_trips(v)) continue;
        failures.fetch_add(1);
        const std::lock_guard<std::mutex> lock(mutex);
        if (examples.size() < 10) examples.push_back(v);
      }
    }
  };
  const unsigned n = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < n; ++t) threads.emplace_back(work);
  for (std::thread& t : threads) t.join();

  std::string shown;
  for (std::int32_t v : examples) shown += ' ' + std::to_string(v);
  EXPECT_EQ(failures.load(), 0u) << "values that do not round-trip:" << shown;
}

}  // namespace
}  // namespace coinfold::decimal
