// std::format of the money types, where the standard library has it: the
// same field format as the {fmt} formatter, written by the same pass.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <string_view>
#include <version>

#include <coinfold/money/dollars.h>
#include <coinfold/money/field_format.h>
#include <coinfold/money/format.h>

namespace {

namespace money = coinfold::money;
using money::dollars;

#if defined(__cpp_lib_format)
TEST(MoneyStdFormat, TheFieldFormatOfANumber) {
  const dollars total = dollars::from_count(300'000);
  EXPECT_EQ(std::format("{:15.4}", total), "      3000.0000");
  EXPECT_EQ(std::format("{}", total), "3000.00");
  EXPECT_EQ(std::format("{:*^+12.1e2}", total), "**+3.0E+3***");
  for (const std::string_view f : {"{:<12}", "{:+012}", "{:.0e}", "{:€>10}"}) {
    SCOPED_TRACE(f);
    money::field_format layout;
    layout.parse(f.begin() + 2, f.end());
    std::string want;
    layout.write(total, std::back_inserter(want));
    EXPECT_EQ(std::vformat(f, std::make_format_args(total)), want);
  }
  EXPECT_THROW((void)std::vformat("{:x}", std::make_format_args(total)), std::format_error);
}
#else
TEST(MoneyStdFormat, TheFieldFormatOfANumber) {
  GTEST_SKIP() << "the standard library has no std::format";
}
#endif

}  // namespace
