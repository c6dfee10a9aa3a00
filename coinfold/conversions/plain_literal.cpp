#include <coinfold/conversions/internal/plain_literal.h>

#include <cstdint>

#include <coinfold/conversions/numeral_reader.h>
#include <coinfold/conversions/powers_of_ten.h>

namespace coinfold::decimal::plain {

// Below 2^64 the digits accumulate exactly in scan_real, so u is the whole
// number n of the digits and the division by 10^places and the product by
// 10^scale round once each: relative errors of 2^-64 that move a result T of
// at most 2^60 by less than 1/8. Adding H then stays within (T, T + 1) (or
// (-T - 1, -T)), so the truncation gives back exactly T.
plain_numeral read_plain_numeral_loop(const char* first, const char* last,
                                      std::int32_t scale) noexcept {
  constexpr plain_numeral refused{0, 0, numeral_outcome::refused, 0, false, false};
  if (scale < 0 || scale > max_scale) return refused;
  // A numeral that runs to a limit of the length is refused there.
  const bool cut = static_cast<std::uint64_t>(last - first) > UINT32_MAX;
  if (cut) last = first + UINT32_MAX;
  std::uint64_t n = 0;
  int places = 0;  // digits after the point, trailing zeros not counted
  int zeros = 0;   // the zeros read since the last other digit after the point
  const numeral::parts r = numeral::read(
      first, last,
      [&](int d) {
        if (n > factor_bound.v[1]) return false;
        n = n * 10 + static_cast<unsigned>(d);
        return true;
      },
      [&](int d) {
        if (d == 0) {
          ++zeros;
          return true;
        }
        if (zeros >= scale - places) return false;
        places += zeros + 1;
        if (n > factor_bound.v[zeros + 1]) return false;
        n = n * powers_of_ten[zeros + 1] + static_cast<unsigned>(d);
        zeros = 0;
        return true;
      });
  if (r.stopped) return refused;
  const bool whole = r.integer != r.integer_end;
  if (!whole && r.places == r.places_end) return refused;
  const char* const i = r.places_end;
  if (i != last) {
    const char c = *i;
    if (c == '_' || c == '#' || c == ':' || c == 'E' || c == 'e') return refused;
  }

  if (n > factor_bound.v[scale - places] || (cut && i == last)) return refused;
  const auto t = static_cast<std::int64_t>(n * powers_of_ten[scale - places]);
  return {r.minus ? -t : t,
          static_cast<std::uint32_t>(i - first),
          i == last ? numeral_outcome::at_end : numeral_outcome::read,
          r.point ? places_read(r.places_end - r.places) : std::uint8_t{0},
          r.point,
          whole};
}

}  // namespace coinfold::decimal::plain
