/*
 * Raises a base to a whole power by repeated squaring, with the reciprocal taken last for a
 * negative exponent.
 */
#include <coinfold/conversions/internal/exn_llf.h>

namespace coinfold::decimal {

namespace {

template <class F>
F power(F base, std::int32_t exp) {
  F r = 1;
  F f = base;
  std::int32_t e = exp;
  for (;;) {
    // The exponent is not negated first: -5 gives remainders -1, 0, -1, hence the test against 0.
    if (e % 2 != 0) r = r * f;
    e = e / 2;
    if (e == 0) break;
    f = f * f;
  }
  return exp < 0 ? 1 / r : r;
}

}  // namespace

#if defined(COINFOLD_HOST_X87)
long double exn_long_long_float(long double base, std::int32_t exp) {
  return power(base, exp);
}
#endif

soft_extended exn_long_long_float(soft_extended base, std::int32_t exp) {
  return power(base, exp);
}

}  // namespace coinfold::decimal
