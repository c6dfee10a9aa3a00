// Money math that must not compile, one case a macro, for
// compile_check.cmake; with no case defined it is the same code done right.
#include <coinfold/money/amount.h>
#include <coinfold/money/dollars.h>
#include <coinfold/money/exchange.h>
#include <coinfold/money/product.h>
#include <coinfold/money/rate.h>

namespace money = coinfold::money;

// One branch of the chain is compiled, and the values declared ahead of it are shared by the
// branches, so with a CASE_ macro defined the branch's own statement is the one meant to be
// refused. The #else branch puts the same values through permitted forms, which shows that the
// declarations themselves compile.
void cases() {
  const money::dollars price = money::dollars::literal("19.95");
  const auto tax = money::rate<3>::percent("5.5");
  money::dollars d;
  const auto usd = money::amount<"USD">::literal("19.95");
  const auto eur = money::amount<"EUR">::literal("18.00");
  const auto fx = money::exchange_rate<"USD", "EUR", 4>::literal("0.8937");
  money::amount<"EUR"> e;
#if defined(CASE_amount_times_amount)
  (void)(price * price);
#elif defined(CASE_rate_plus_amount)
  (void)(price + tax);
#elif defined(CASE_amount_over_amount)
  (void)(price / price);
#elif defined(CASE_ratio_without_rounding)
  (void)money::ratio<money::rate<2> >(price, price);
#elif defined(CASE_product_stored_unrounded)
  // 19.95 times 0.055 is 1.09725, five places for a target with two, and store is given no
  // rounding.
  d.store(price * tax);
#elif defined(CASE_rate_literal_too_many_places)
  // 5.55 percent is 0.0555, four places in a rate of three; constexpr makes the literal's check
  // happen while compiling.
  constexpr auto r = money::rate<3>::percent("5.55");
  (void)r;
#elif defined(CASE_usd_plus_eur)
  (void)(usd + eur);
#elif defined(CASE_usd_compared_with_eur)
  (void)(usd == eur);
#elif defined(CASE_usd_stored_in_eur)
  // The difference is unconstrained but still in dollars.
  e.store(usd - usd);
#elif defined(CASE_currency_times_currency)
  (void)(usd * usd);
#elif defined(CASE_convert_wrong_pair)
  // fx goes from USD to EUR only, so euros cannot be its input.
  e = money::convert(eur, fx, money::rounding::half_even);
#elif defined(CASE_converted_into_wrong_currency)
  money::amount<"USD"> u = money::convert(usd, fx, money::rounding::half_even);
  (void)u;
#elif defined(CASE_unknown_currency_code)
  money::amount<"ABC"> x;
  (void)x;
#elif defined(CASE_currency_without_minor_units)
  money::amount<"XAU"> x;
  (void)x;
#elif defined(CASE_currency_literal_too_many_places)
  constexpr auto x = money::amount<"JPY">::literal("1.5");
  (void)x;
#else
  (void)(usd + usd);
  e.store(eur - eur);
  e = money::convert(usd, fx, money::rounding::half_even);
  constexpr auto yen = money::amount<"JPY">::literal("1500");
  (void)yen;
  (void)(usd * money::rate<2>::literal("1.5"));
  // Both this and multiply below turn 1.09725 into 1.10.
  d = money::rescale<money::dollars>(price * tax, money::rounding::half_even);
  d = money::multiply<money::dollars>(price, tax, money::rounding::half_even);
  (void)money::ratio<money::rate<2> >(price, price, money::rounding::half_even);
  constexpr auto r = money::rate<3>::percent("5.5");
  (void)r;
#endif
}
