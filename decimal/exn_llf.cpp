/*
 * Computes whole powers by repeated squaring.
 */
#include <coinfold/decimal/exn_llf.h>

namespace coinfold::decimal {

long double exn_long_long_float(long double base, std::int32_t exp) {
  long double r = 1;
  long double f = base;
  std::int32_t e = exp;
  for (;;) {
    if (e % 2 != 0) r = r * f;
    // Division truncates towards zero, so -5 goes to -2, -1, 0.
    e = e / 2;
    if (e == 0) break;
    f = f * f;
  }
  return exp < 0 ? 1 / r : r;
}

}  // namespace coinfold::decimal
