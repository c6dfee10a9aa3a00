// Money math that must not compile, one case a macro, for
// compile_check.cmake; with no case defined it is the same code done right.
#include <coinfold/money/dollars.h>
#include <coinfold/money/product.h>
#include <coinfold/money/rate.h>

namespace money = coinfold::money;

void cases() {
  const money::dollars price = money::dollars::literal("19.95");
  const auto tax = money::rate<3>::percent("5.5");
  money::dollars d;
#if defined(CASE_amount_times_amount)
  (void)(price * price);
#elif defined(CASE_rate_plus_amount)
  (void)(price + tax);
#elif defined(CASE_amount_over_amount)
  (void)(price / price);
#elif defined(CASE_ratio_without_rounding)
  (void)money::ratio<money::rate<2> >(price, price);
#elif defined(CASE_product_stored_unrounded)
  d.store(price * tax);
#elif defined(CASE_rate_literal_too_many_places)
  constexpr auto r = money::rate<3>::percent("5.55");
  (void)r;
#else
  d = money::rescale<money::dollars>(price * tax, money::rounding::half_even);
  d = money::multiply<money::dollars>(price, tax, money::rounding::half_even);
  (void)money::ratio<money::rate<2> >(price, price, money::rounding::half_even);
  constexpr auto r = money::rate<3>::percent("5.5");
  (void)r;
#endif
}
