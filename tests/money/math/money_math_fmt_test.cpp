// {fmt} of rates, unconstrained values and exact products: the field
// format of an amount, and the image the stream writes.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <limits>

#include <coinfold/money/math_fmt.h>

namespace {

namespace money = coinfold::money;
using money::cents64;
using money::dollars;
using money::rate;

// Pairs each formatted text with the text wanted, so one test covers fill, sign, precision,
// exponent and grouping over rates, products, differences, quotients and amounts.
TEST(MathFormat, TakesTheFieldFormatOfAnAmount) {
  const auto tax = rate<5>::percent("8.875");
  // The count is 3073 * 8875 = 27272875 at scale 2 + 5 = 7, so the unrounded text is 2.7272875 and
  // a precision of 2 gives 2.73.
  const auto product = dollars::literal("30.73") * tax;
  struct row {
    const char* label;
    std::string got;
    const char* want;
  };
  // The texts are made while the table is built, before the first comparison. Centring the ten
  // characters of -2.7272875 in 13 leaves three fills, one before and two after. The zero flag
  // puts its zeros after the sign, so -0.33 in a width of 8 is -0000.33.
  const row rows[] = {
      {"a rate", fmt::format("{}", tax), "0.08875"},
      {"a rate, padded", fmt::format("[{:>10}]", tax), "[   0.08875]"},
      {"a rate, signed", fmt::format("{:+.3}", tax), "+0.089"},
      {"a product", fmt::format("{}", product), "2.7272875"},
      {"a product to two places", fmt::format("{:.2}", product), "2.73"},
      {"a product, exponent", fmt::format("{:.3e}", product), "2.727E+00"},
      {"a product, centred", fmt::format("{:*^13}", -product), "*-2.7272875**"},
      {"a difference", fmt::format("{}", dollars::literal("1.00") - dollars::literal("2.50")),
       "-1.50"},
      {"a quotient",
       fmt::format("{:08}",
                   money::divide(cents64::literal("-1.00"), 3, money::rounding::half_even)),
       "-0000.33"},
      {"dollars", fmt::format("{:>8}", money::amount<"USD">::literal("19.95")), "   19.95"},
      {"yen, no point", fmt::format("{}", money::amount<"JPY">::literal("1500")), "1500"},
      {"yen, grouped and padded", fmt::format("[{:>8,}]", money::amount<"JPY">::literal("-1500")),
       "[  -1,500]"},
      {"yen, places asked for", fmt::format("{:.2}", money::amount<"JPY">::literal("1500")),
       "1500.00"},
      {"yen, exponent", fmt::format("{:e}", money::amount<"JPY">::literal("1500")), "1.5E+03"},
      {"a product in euros",
       fmt::format("{:.2}", money::amount<"EUR">::literal("1234.56") * rate<4>::literal("0.8937")),
       "1103.33"},
      {"the widest product",
       fmt::format("{}", money::wide_decimal<2>::from_count(
                             std::numeric_limits<money::detail::wide>::min())),
       "-1701411834604692317316873037158841057.28"},
  };
  // EXPECT lets the loop go on after a mismatch, and the label tells which row failed.
  for (const row& r : rows) EXPECT_EQ(r.got, r.want) << r.label;
}

}  // namespace
