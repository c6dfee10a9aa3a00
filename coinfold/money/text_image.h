// The image of a count of a decimal fixed-point type in the type's own layout, its Scale, Fore
// and Aft known at compile time, written inline at the caller: to_chars, to_string and << of
// every type take it, with no call into the run-time image and no heap.
//
// The characters are those of the run-time image at the same layout with no exponent: blanks
// up to Fore characters before the point, the sign of a negative count (kept on one that
// rounds to zero), the integer part (at least "0"; the zeros of a negative Scale after its
// digits, and "0" alone for zero), the point and max(Aft, 1) places, rounded half away from
// zero when the Scale has more places than that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include <coinfold/conversions/img_fast.h>
#include <coinfold/conversions/integer_digits.h>
#include <coinfold/conversions/powers_of_ten.h>

// g++ cannot tie the digits written back from the end to the length measured from the digit
// count, and takes a write before the first character for possible in the digit loops.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif

namespace coinfold::money::detail {

// Signed is false for a type whose range has no negative count: its image has no sign.
template <class Rep, int Scale, int Fore, int Aft, bool Signed = true>
struct type_image {
  // The magnitude's type: 2^31 and 2^63, the least count's magnitudes, fit.
  using magnitude_type = std::make_unsigned_t<Rep>;
  static constexpr int places = Aft > 1 ? Aft : 1;
  // The count's digits that go after the point, the digits rounded away, and the zeros that a
  // negative Scale puts after the integer digits.
  static constexpr int kept = Scale < 0 ? 0 : Scale < places ? Scale : places;
  static constexpr int dropped = Scale > places ? Scale - places : 0;
  static constexpr int zeros = Scale < 0 ? -Scale : 0;
  // The most places that rounding takes in the magnitude's own type.
  static constexpr int most_dropped = sizeof(Rep) == 4 ? 9 : 19;

  // |count| rounded to the places written: five units of the first dropped place added, so
  // that a dropped digit of 5 or more carries in, then the dropped places divided off (by a
  // constant, which takes a multiplication). 2^31 + 5 * 10^8 and 2^63 + 5 * 10^18 do not
  // wrap; a magnitude below half the unit of the last place kept rounds to 0.
  static constexpr magnitude_type magnitude(Rep count) noexcept {
    magnitude_type u = static_cast<magnitude_type>(count);
    if constexpr (Signed) {
      const magnitude_type sign = static_cast<magnitude_type>(count < 0 ? -1 : 0);
      u = (u ^ sign) - sign;
    }
    if constexpr (dropped == 0) {
      return u;
    } else if constexpr (dropped > most_dropped) {
      return 0;
    } else {
      constexpr auto unit = static_cast<magnitude_type>(decimal::powers_of_ten[dropped]);
      constexpr auto half = static_cast<magnitude_type>(5 * decimal::powers_of_ten[dropped - 1]);
      return static_cast<magnitude_type>((u + half) / unit);
    }
  }

  // The length of the image of the rounded magnitude u with the sign minus.
  static std::size_t length(magnitude_type u, bool minus) noexcept {
    const int k = decimal::image_fast::digit_count(u);
    int whole = 1;
    if constexpr (zeros > 0) {
      whole = u == 0 ? 1 : k + zeros;
    } else {
      whole = k > kept ? k - kept : 1;
    }
    const int lead = whole + (Signed && minus ? 1 : 0);
    return static_cast<std::size_t>((Fore > lead ? Fore : lead) + 1 + places);
  }

  // k characters c ending at end.
  static char* fill_before(char* end, char c, int k) noexcept {
    if (k > 0) std::memset(end - k, c, static_cast<std::size_t>(k));
    return end - k;
  }

  static char* pair_before(char* end, magnitude_type r) noexcept {
    std::memcpy(end - 2, &decimal::integer_digits::pairs[2 * static_cast<std::size_t>(r)], 2);
    return end - 2;
  }

  // Writes the image, n = length(u, minus) characters, at first, from its last character
  // back; with Blanked, the characters before the sign are blanks already.
  template <bool Blanked = false>
  static void write(magnitude_type u, bool minus, char* first, std::size_t n) noexcept {
    char* p = first + n;
    p = fill_before(p, '0', places - kept);
    // The places, two at a time; past the magnitude's digits they are zeros.
    for (int i = 0; i + 2 <= kept; i += 2) {
      const magnitude_type q = u / 100;
      p = pair_before(p, u - q * 100);
      u = q;
    }
    if constexpr (kept % 2 == 1) {
      const magnitude_type q = u / 10;
      *--p = static_cast<char>('0' + (u - q * 10));
      u = q;
    }
    *--p = '.';
    if constexpr (zeros > 0) {
      if (u != 0) p = fill_before(p, '0', zeros);
    }
    // The integer digits four at a time, whose two pairs do not wait on each other, so that
    // the chain of divisions is half as long as one pair at a time.
    while (u >= 10000) {
      const magnitude_type q = u / 10000;
      const magnitude_type r = u - q * 10000;
      const magnitude_type high = r / 100;
      pair_before(p, r - high * 100);
      p = pair_before(p - 2, high);
      u = q;
    }
    if (u >= 100) {
      const magnitude_type q = u / 100;
      p = pair_before(p, u - q * 100);
      u = q;
    }
    if (u >= 10) {
      p = pair_before(p, u);
    } else {
      *--p = static_cast<char>('0' + u);
    }
    if (Signed && minus) *--p = '-';
    if constexpr (!Blanked && Fore > 0) fill_before(p, ' ', static_cast<int>(p - first));
  }
};

}  // namespace coinfold::money::detail

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
