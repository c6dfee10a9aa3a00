// The currency table against a second source on the machine, ICU's
// currency data through its public C API: every code of the table with its
// numeric code and its minor units, and ICU's current codes, each
// difference named with its reason. ISO 4217's minor units are the
// standard; ICU's digits come from CLDR, which gives the digits in use.
#include <gtest/gtest.h>

#include <unicode/ucurr.h>
#include <unicode/uenum.h>
#include <unicode/ustring.h>

#include <map>
#include <set>
#include <string>

#include <coinfold/money/currency.h>

namespace {

namespace money = coinfold::money;

struct icu_view {
  int numeric;
  int digits;
};

icu_view icu_of(std::string_view code) {
  UChar u[4];
  char c[4] = {code[0], code[1], code[2], 0};
  u_charsToUChars(c, u, 4);
  UErrorCode e = U_ZERO_ERROR;
  const int digits = ucurr_getDefaultFractionDigitsForUsage(u, UCURR_USAGE_STANDARD, &e);
  return {ucurr_getNumericCode(u), U_SUCCESS(e) ? digits : -2};
}

// Where ICU and the table differ, and why.
const std::map<std::string, std::string> known = {
    // CLDR gives the digits of common use where no minor unit circulates.
    {"AFN", "digits: CLDR 0, ISO 2 (CLDR gives the digits in common use)"},
    {"ALL", "digits: CLDR 0, ISO 2 (CLDR gives the digits in common use)"},
    {"IQD", "digits: CLDR 0, ISO 3 (CLDR gives the digits in common use)"},
    {"IRR", "digits: CLDR 0, ISO 2 (CLDR gives the digits in common use)"},
    {"KPW", "digits: CLDR 0, ISO 2 (CLDR gives the digits in common use)"},
    {"LAK", "digits: CLDR 0, ISO 2 (CLDR gives the digits in common use)"},
    {"LBP", "digits: CLDR 0, ISO 2 (CLDR gives the digits in common use)"},
    {"MGA", "digits: CLDR 0, ISO 2 (the iraimbilanja is a fifth, not a hundredth)"},
    {"MMK", "digits: CLDR 0, ISO 2 (CLDR gives the digits in common use)"},
    {"RSD", "digits: CLDR 0, ISO 2 (CLDR gives the digits in common use)"},
    {"SLL", "digits: CLDR 0, ISO 2 (CLDR gives the digits in common use)"},
    {"SOS", "digits: CLDR 0, ISO 2 (CLDR gives the digits in common use)"},
    {"SYP", "digits: CLDR 0, ISO 2 (CLDR gives the digits in common use)"},
    {"YER", "digits: CLDR 0, ISO 2 (CLDR gives the digits in common use)"},
};

TEST(CurrencyTable, AgreesWithIcuBut) {
  std::map<std::string, std::string> found;
  for (const auto& e : money::currency::table()) {
    const std::string code(e.code, 3);
    const icu_view icu = icu_of(code);
    std::string why;
    if (icu.numeric != 0 && icu.numeric != e.numeric)
      why += "numeric: ICU " + std::to_string(icu.numeric) + ", table " +
             std::to_string(e.numeric) + "; ";
    // ICU gives the default 2 for a code it does not know, and for the
    // codes that ISO gives no minor unit: those are not differences.
    if (e.minor_units >= 0 && icu.digits != e.minor_units)
      why +=
          "digits: ICU " + std::to_string(icu.digits) + ", table " + std::to_string(e.minor_units);
    if (!why.empty()) found[code] = why;
  }
  for (const auto& [code, why] : found) {
    std::cout << code << ": " << why << "  -- " << (known.count(code) ? known.at(code) : "?")
              << '\n';
    EXPECT_TRUE(known.count(code)) << code << " differs from ICU: " << why;
  }
  for (const auto& [code, why] : known)
    EXPECT_TRUE(found.count(code)) << code << " no longer differs: " << why;
}

// ICU's current codes (common, not deprecated) are the table's, but for
// the ones named here.
TEST(CurrencyTable, HoldsIcusCurrentCodes) {
  const std::map<std::string, std::string> not_in_table = {
      {"VEF", "replaced in ISO 4217 by VES (2018) and VED (2021); ICU still lists it"},
  };
  UErrorCode e = U_ZERO_ERROR;
  UEnumeration* all = ucurr_openISOCurrencies(UCURR_COMMON | UCURR_NON_DEPRECATED, &e);
  ASSERT_TRUE(U_SUCCESS(e));
  std::set<std::string> missing;
  int n = 0;
  for (const char* code; (code = uenum_next(all, nullptr, &e)) != nullptr; ++n)
    if (!money::currency::find(code)) missing.insert(code);
  uenum_close(all);
  EXPECT_GT(n, 150);
  for (const auto& code : missing) {
    std::cout << code << ": not in the table -- "
              << (not_in_table.count(code) ? not_in_table.at(code) : "?") << '\n';
    EXPECT_TRUE(not_in_table.count(code)) << code;
  }
  for (const auto& [code, why] : not_in_table) EXPECT_TRUE(missing.count(code)) << code;
}

}  // namespace
