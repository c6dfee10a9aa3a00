// The code of the exact products, compiled to assembly by compile_check.cmake:
// an amount times a rate, and the sum of two such products, cannot leave
// the 128-bit word and have no overflow test; a product times a second rate
// can, and calls the overflow check.
#include <coinfold/money/product.h>
#include <coinfold/money/rate.h>

namespace money = coinfold::money;

extern "C" long long product_low(money::cents64 a, money::rate<5> r) {
  return static_cast<long long>((a * r).count());
}

extern "C" long long product_sum_low(money::cents64 a, money::rate<5> r, money::cents64 b,
                                     money::rate<5> s) {
  return static_cast<long long>((a * r + b * s).count());
}

extern "C" long long product_times_rate_low(money::cents64 a, money::rate<5> r, money::rate<5> s) {
  return static_cast<long long>((a * r * s).count());
}
