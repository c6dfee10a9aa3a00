// The layout of a decimal image, Fore, Aft and Exp, and what follows from it alone: the places
// written after the point and the bounds on the image's length. Each public edge builds it once
// and the inline stages hand it on whole, so that each derives nothing of its own; the
// out-of-line entries take the three ints, which arrive in three registers where the struct
// would arrive packed in two, and build it at their entry.
#pragma once

#include <cstdint>

namespace coinfold::decimal {

struct layout {
  int fore;
  int aft;
  int exp;

  // The places after the point: an Aft of 0 still gives one.
  [[nodiscard]] constexpr int digits_after() const noexcept { return aft > 1 ? aft : 1; }

  // A bound on the image length at this scale for any value of up to 64 bits: at most 20
  // digits before the point (a carry included) and the sign, more for a negative Scale; at
  // most 10 exponent digits.
  [[nodiscard]] constexpr std::int64_t bound(int scale) const noexcept {
    const std::int64_t f = fore;
    const std::int64_t a = digits_after();
    if (exp > 0) return (f > 2 ? f : 2) + 1 + a + 2 + (exp - 1 > 10 ? exp - 1 : 10);
    const std::int64_t whole = 21 + (scale < 0 ? -std::int64_t{scale} : 0);
    return (f > whole ? f : whole) + 1 + a;
  }

  // A bound at least bound(scale) for every layout (the places after the point are at most
  // aft + 1), in fewer steps, for the paths that test it on every image.
  [[nodiscard]] constexpr std::int64_t loose_bound(int scale) const noexcept {
    return std::int64_t{fore} + aft + exp + 40 + (scale < 0 ? -std::int64_t{scale} : 0);
  }
};

}  // namespace coinfold::decimal
