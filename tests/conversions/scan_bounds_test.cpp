// The scanners given a limit past the end of their text or a start before
// its first index: the limit is cut to the text's last index, and the start
// fails as a start past the limit does. Each text lies in a heap block of
// exactly its size, so that the sanitizer build sees any read outside it.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include <coinfold/conversions/internal/val_dec.h>
#include <coinfold/conversions/internal/val_lld.h>
#include <coinfold/conversions/internal/val_real.h>
#include <coinfold/conversions/internal/val_util.h>
#include <coinfold/runtime/exceptions.h>
#include "tests/support/failure.h"

namespace {

namespace dec = coinfold::decimal;
namespace rt = coinfold::runtime;

// A text in a block of exactly its size.
class exact_text {
 public:
  explicit exact_text(std::string_view text)
      : size_(text.size()), bytes_(std::make_unique<char[]>(text.size())) {
    if (size_ != 0) std::memcpy(bytes_.get(), text.data(), size_);
  }
  std::string_view view() const { return {bytes_.get(), size_}; }

 private:
  std::size_t size_;
  std::unique_ptr<char[]> bytes_;
};

// What a scan gave: its value or its failure message, and the position.
struct outcome {
  std::string result;
  int p;
  bool operator==(const outcome&) const = default;
};

// A scan's value as text; an extended value in the software format is shown
// as the long double that holds it exactly, as in the x87 build.
template <class T>
std::string value_text(T v) {
  if constexpr (std::is_integral_v<T>)
    return std::to_string(v);
  else
    return std::to_string(static_cast<long double>(v));
}

template <class Scan>
outcome run(Scan scan, int p) {
  outcome o{{}, p};
  try {
    o.result = value_text(scan(o.p));
  } catch (const rt::failure&) {
    o.result = std::string(rt::exception_message(rt::current_occurrence()));
  }
  return o;
}

std::ostream& operator<<(std::ostream& os, const outcome& o) {
  return os << o.result << " at " << o.p;
}

using scanner = outcome (*)(std::string_view, int, int);

outcome scan32(std::string_view s, int p, int max) {
  return run([&](int& q) { return dec::scan_decimal(s, q, max, 2); }, p);
}
outcome scan64(std::string_view s, int p, int max) {
  return run([&](int& q) { return dec::scan_long_long_decimal(s, q, max, 2); }, p);
}
outcome scan_extended(std::string_view s, int p, int max) {
  return run([&](int& q) { return dec::scan_real(s, q, max); }, p);
}
outcome scan_sign(std::string_view s, int p, int max) {
  return run(
      [&](int& q) {
        int start = -7;
        return dec::scan_sign(s, q, max, start) * 1000 + start;
      },
      p);
}
outcome scan_exponent(std::string_view s, int p, int max) {
  return run([&](int& q) { return dec::scan_exponent(s, q, max, true); }, p);
}

const struct {
  const char* label;
  scanner scan;
} scanners[] = {
    {"scan_decimal", scan32}, {"scan_long_long_decimal", scan64}, {"scan_real", scan_extended},
    {"scan_sign", scan_sign}, {"scan_exponent", scan_exponent},
};

TEST(ScanBounds, LimitPastTheEndIsCutToTheLastIndex) {
  const char* texts[] = {"12", " -3.5", "16#FF#", "1E5",   "1E",    "1_",     "7.",   "-",
                         "  ", "",      "E+9",    "2#101", "0.075", "1E5000", "1e_2", "16:f:"};
  for (const char* t : texts) {
    const exact_text text(t);
    const std::string_view s = text.view();
    const int last = static_cast<int>(s.size()) - 1;
    for (const auto& sc : scanners) {
      for (int max : {last + 1, last + 3, INT_MAX}) {
        for (int p = 0; p <= last + 1; ++p) {
          SCOPED_TRACE(std::string(sc.label) + " of \"" + t + "\" from " + std::to_string(p) +
                       " to " + std::to_string(max));
          EXPECT_EQ(sc.scan(s, p, max), sc.scan(s, p, last));
        }
      }
    }
  }
}

TEST(ScanBounds, TheIssueCases) {
  const exact_text text("12");
  int p = 0;
  EXPECT_EQ(dec::scan_decimal(text.view(), p, 5, 0), 12);
  EXPECT_EQ(p, 2);
  p = 0;
  EXPECT_EQ(dec::scan_long_long_decimal(text.view(), p, 5, 0), 12);
  EXPECT_EQ(p, 2);
}

TEST(ScanBounds, StartBeforeTheTextFailsAsAStartPastTheLimit) {
  const exact_text text("12");
  const std::string_view s = text.view();
  for (int p : {-1, -2, INT_MIN}) {
    for (int max : {-1, 0, 1, 5}) {
      SCOPED_TRACE("from " + std::to_string(p) + " to " + std::to_string(max));
      for (scanner sc : {scan32, scan64, scan_extended, scan_sign})
        EXPECT_EQ(sc(s, p, max), (outcome{"s-valuti:224 explicit raise", p}));
      EXPECT_EQ(scan_exponent(s, p, max), (outcome{"0", p}));
    }
  }
  int p = -1;
  EXPECT_FAILURE(dec::scan_decimal(s, p, 1, 2), &rt::constraint_error,
                 "s-valuti:224 explicit raise");
  EXPECT_EQ(p, -1);
}

TEST(ScanBounds, UnderscoreAtTheEndOfTheText) {
  const exact_text text("1_");
  int p = 0;
  EXPECT_FAILURE(dec::scan_underscore(text.view(), 1, p, 9, false), &rt::constraint_error,
                 "s-valuti:311 explicit raise");
  EXPECT_EQ(p, 2);
  p = 0;
  EXPECT_FAILURE(dec::scan_underscore(text.view(), -5, p, 9, false), &rt::constraint_error,
                 "s-valuti:311 explicit raise");
}

}  // namespace
