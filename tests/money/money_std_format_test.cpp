// std::format of the money types, where the standard library has it: the
// same table of field formats as the {fmt} formatter (every part of the
// format, every refusal with its text, L with the locale of the call),
// written by the same pass.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <locale>
#include <string>
#include <string_view>
#include <version>

#include <coinfold/money/dollars.h>
#include <coinfold/money/field_format.h>
#include <coinfold/money/format.h>
#include "tests/money/format_cases.h"

namespace {

namespace money = coinfold::money;
namespace format_cases = coinfold::testing::format_cases;
using money::dollars;

#if defined(__cpp_lib_format)
TEST(MoneyStdFormat, TheFieldFormatOfANumber) {
  format_cases::each_case(
      [](const char* label, std::string_view format, auto value, const std::string& want) {
        SCOPED_TRACE(::testing::Message() << label << ": " << format);
        EXPECT_EQ(std::vformat(format, std::make_format_args(value)), want);
        char out[400];
        std::memset(out, '#', sizeof out);
        char* const end = std::vformat_to(out, format, std::make_format_args(value));
        ASSERT_LT(end, out + sizeof out);
        EXPECT_EQ(std::string(out, end), want);
        for (const char* q = end; q < out + sizeof out; ++q) ASSERT_EQ(*q, '#');
        money::field_format layout;
        const std::string_view field = format.substr(2);
        layout.parse(field.begin(), field.end());
        std::string written;
        layout.write(value, std::back_inserter(written));
        EXPECT_EQ(written, want);
      },
      [](const char* label, std::string_view format, const char* error) {
        SCOPED_TRACE(::testing::Message() << label << ": " << format);
        const dollars one = dollars::from_count(1);
        try {
          (void)std::vformat(format, std::make_format_args(one));
          ADD_FAILURE() << "no format_error";
        } catch (const std::format_error& e) {
          EXPECT_STREQ(e.what(), error);
        }
      });
}

TEST(MoneyStdFormat, LUsesTheLocaleOfTheCall) {
  format_cases::each_localized_case([](const char* label, std::string_view format,
                                       const std::locale& locale, auto value,
                                       const std::string& want) {
    SCOPED_TRACE(::testing::Message() << label << ": " << format);
    EXPECT_EQ(std::vformat(locale, format, std::make_format_args(value)), want);
  });
}

TEST(MoneyStdFormat, GroupingIsPythons) {
  format_cases::each_grouping_row([](const std::string& format, auto value,
                                     const coinfold::testing::grouping_row& row) {
    SCOPED_TRACE(::testing::Message() << row.count << " at scale " << row.scale << " " << format);
    ASSERT_EQ(std::vformat(format, std::make_format_args(value)), row.want);
  });
}

// A format known at compile time is checked there, and runs as the run-time one does.
TEST(MoneyStdFormat, ACompileTimeFormat) {
  const dollars total = dollars::from_count(300'000);
  EXPECT_EQ(std::format("{:15.4}", total), "      3000.0000");
  EXPECT_EQ(std::format("{:*^+12.1e2}", total), "**+3.0E+3***");
  EXPECT_EQ(std::format("{:,.0}", total), "3,000");
}
#else
TEST(MoneyStdFormat, TheFieldFormatOfANumber) {
  GTEST_SKIP() << "the standard library has no std::format";
}
#endif

}  // namespace
