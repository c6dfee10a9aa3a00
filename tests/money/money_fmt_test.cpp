// {fmt} formatting of the money types: the field format chooses the layout and the
// digits are those of the exact image.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <coinfold/decimal/img_dec.h>
#include <coinfold/money/dollars.h>
#include <coinfold/money/fmt.h>

namespace {

namespace money = coinfold::money;
using money::dollars;
using balance = money::fixed_decimal<3, -1'000'000, 1'000'000, 5, 3>;
using ledger =
    money::fixed_decimal_64<2, -9'000'000'000'000'000'000, 9'000'000'000'000'000'000, 18, 2>;

TEST(MoneyFmt, TheFieldFormatChoosesForeAftAndExp) {
  const dollars total = dollars::literal(300'000);
  struct {
    const char* label;
    std::string text;
    const char* want;
  } cases[] = {
      {"empty format: the type's layout", fmt::format("{}", total), "   3000.00"},
      {"fore and aft", fmt::format("{:10.4}", total), "      3000.0000"},
      {"fore only", fmt::format("{:12}", total), "        3000.00"},
      {"aft only", fmt::format("{:.1}", total), "   3000.0"},
      {"aft 0 gives one digit", fmt::format("{:0.0}", total), "3000.0"},
      {"exponent", fmt::format("{:1.2e3}", total), "3.00E+03"},
      {"exponent only", fmt::format("{:e1}", total), "      3.00E+3"},
      {"e0 is the plain form", fmt::format("{:e0}", total), "   3000.00"},
      {"zero", fmt::format("{:7.2e3}", dollars::literal(0)), "      0.00E+00"},
      {"rounded", fmt::format("{:1.0e2}", dollars::literal(126)), "1.3E+0"},
      {"negative", fmt::format("{}", balance::literal(-5)), "   -0.005"},
      {"64-bit", fmt::format("{}", ledger::checked(8'999'999'999'999'999'999)),
       " 89999999999999999.99"},
      {"in a sentence", fmt::format("total {:1} of {:.0}", total, dollars::literal(5)),
       "total 3000.00 of       0.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.text, c.want);
  }
}

TEST(MoneyFmt, TheTextIsToStrings) {
  const dollars values[] = {dollars::literal(0), dollars::literal(1), dollars::literal(9'999'999),
                            dollars::literal(10'000'000)};
  for (const dollars d : values) {
    SCOPED_TRACE(d.count());
    EXPECT_EQ(fmt::format("{}", d), to_string(d));
    EXPECT_EQ(fmt::format("{:255.255e255}", d), to_string(d, 255, 255, 255));
  }
}

// The formatter writes the layout step's image byte for byte, at Scale 0 .. 4 and over a
// grid of field formats, into a string and into a plain buffer.
template <int Scale>
void expect_laid_out_images(const std::vector<std::int32_t>& counts) {
  using amount = money::fixed_decimal<Scale, -2147483647 - 1, 2147483647, 7, 2>;
  for (int fore : {0, 1, 2, 7, 10, 12, 20}) {
    for (int aft = 0; aft <= 6; ++aft) {
      for (int exp : {0, 1, 2, 3}) {
        const std::string format = fmt::format("{{:{}.{}e{}}}", fore, aft, exp);
        for (std::int32_t c : counts) {
          SCOPED_TRACE(::testing::Message()
                       << "count " << c << " scale " << Scale << " format " << format);
          char laid_out[64];
          int p = 0;
          coinfold::decimal::set_image_decimal_laid_out(c, laid_out, p, Scale, fore, aft, exp);
          const std::string want(laid_out, static_cast<std::size_t>(p));
          const amount x = amount::checked(c);
          ASSERT_EQ(fmt::format(fmt::runtime(format), x), want);
          char out[80];
          char* const end = fmt::format_to(out, fmt::runtime(format), x);
          ASSERT_EQ(std::string(out, end), want);
        }
      }
    }
  }
}

TEST(MoneyFmt, EveryFieldFormatIsTheLaidOutImage) {
  std::mt19937 rng(4004);
  std::vector<std::int32_t> counts = {
      0, 1, -1, 5, -5, 995, -995, 99'999, 300'000, 2147483647, -2147483647 - 1};
  for (int i = 0; i < 8; ++i) counts.push_back(static_cast<std::int32_t>(rng()));
  expect_laid_out_images<0>(counts);
  expect_laid_out_images<1>(counts);
  expect_laid_out_images<2>(counts);
  expect_laid_out_images<3>(counts);
  expect_laid_out_images<4>(counts);
}

TEST(MoneyFmt, ABadFieldFormatIsAFormatError) {
  const char* formats[] = {"{:x}",    "{:256}",  "{:.}", "{:e}",
                           "{:.300}", "{:7.2e}", "{:+}", "{:7.2x}"};
  for (const char* format : formats) {
    SCOPED_TRACE(format);
    EXPECT_THROW((void)fmt::format(fmt::runtime(format), dollars::literal(1)), fmt::format_error);
  }
}

}  // namespace
