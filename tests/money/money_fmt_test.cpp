// {fmt} formatting of the money types: the field format chooses the layout and the
// digits are those of the exact image.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdint>
#include <string>

#include <coinfold/money/dollars.h>
#include <coinfold/money/fmt.h>

namespace {

namespace money = coinfold::money;
using money::dollars;
using balance = money::fixed_decimal<3, -1'000'000, 1'000'000, 5, 3>;
using ledger =
    money::fixed_decimal_64<2, -9'000'000'000'000'000'000, 9'000'000'000'000'000'000, 18, 2>;

TEST(MoneyFmt, TheFieldFormatChoosesForeAftAndExp) {
  const dollars total = dollars::from_count(300'000);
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
      {"zero", fmt::format("{:7.2e3}", dollars::from_count(0)), "      0.00E+00"},
      {"rounded", fmt::format("{:1.0e2}", dollars::from_count(126)), "1.3E+0"},
      {"negative", fmt::format("{}", balance::from_count(-5)), "   -0.005"},
      {"64-bit", fmt::format("{}", ledger::from_count(8'999'999'999'999'999'999)),
       " 89999999999999999.99"},
      {"in a sentence", fmt::format("total {:1} of {:.0}", total, dollars::from_count(5)),
       "total 3000.00 of       0.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.text, c.want);
  }
}

TEST(MoneyFmt, TheTextIsToStrings) {
  const dollars values[] = {dollars::from_count(0), dollars::from_count(1),
                            dollars::from_count(9'999'999), dollars::from_count(10'000'000)};
  for (const dollars d : values) {
    SCOPED_TRACE(d.count());
    EXPECT_EQ(fmt::format("{}", d), to_string(d));
    EXPECT_EQ(fmt::format("{:255.255e255}", d), to_string(d, 255, 255, 255));
  }
}

TEST(MoneyFmt, ABadFieldFormatIsAFormatError) {
  const char* formats[] = {"{:x}",    "{:256}",  "{:.}", "{:e}",
                           "{:.300}", "{:7.2e}", "{:+}", "{:7.2x}"};
  for (const char* format : formats) {
    SCOPED_TRACE(format);
    EXPECT_THROW((void)fmt::format(fmt::runtime(format), dollars::from_count(1)),
                 fmt::format_error);
  }
}

}  // namespace
