// <coinfold/money/json.h>: amounts written as strings and as exact number
// tokens and read from either, numbers from their source text through the
// SAX interface, hostile documents refused by name. Needs nlohmann::json
// (nlohmann-json3-dev).
#include <gtest/gtest.h>

#include <coinfold/money/json.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "tests/support/failure.h"

namespace {

namespace rt = coinfold::runtime;
namespace js = coinfold::money::json;
using coinfold::money::cents64;
using coinfold::money::dollars;
using coinfold::money::fixed_decimal_64;
using coinfold::money::source_place;

// As cents this count is 92233720368547758.07, 19 significant digits, which a double cannot hold.
// The ranges here run from -top64 to top64, so the one lower 64-bit value has no negation to worry
// about and is left out.
constexpr std::int64_t top64 = std::numeric_limits<std::int64_t>::max();
using hundreds = fixed_decimal_64<-2, -top64, top64, 22, 1>;

// Builds the text a failure must carry: file name, line of the place, then the reason. The same
// place has to go to the call under test, or the two lines differ. The file name is written out,
// so renaming the file means changing it here.
std::string at(const source_place& here, const std::string& what) {
  return "json_test.cpp:" + std::to_string(here.line()) + " " + what;
}

TEST(Json, AnAmountWritesAsAStringOrAsAnExactNumber) {
  EXPECT_EQ(js::text(dollars::literal("12.34")), "\"12.34\"");
  // The number form keeps the type's two places, so the last zero of 12.30 stays.
  EXPECT_EQ(js::text(dollars::literal("12.30"), js::form::number), "12.30");
  EXPECT_EQ(js::text(cents64::from_count(-top64), js::form::number), "-92233720368547758.07");
  nlohmann::json j = {{"amount", dollars::literal("0.10")}};
  EXPECT_EQ(j.dump(), R"({"amount":"0.10"})");
  // append adds to what the string already holds, so the separators are the caller's. Nothing
  // closes the bracket, which is why the wanted text ends without one.
  std::string out = "[";
  js::append(out, cents64::literal("-0.05"), js::form::number);
  out += ',';
  js::append(out, cents64::literal("7.00"));
  EXPECT_EQ(out, R"([-0.05,"7.00")");
}

TEST(Json, ADocumentOfOneAmountReadsFromItsText) {
  struct row {
    const char* document;
    // The count is in hundredths, so 12.34 is 1234. -1 is free as the mark of a refusal because
    // dollars hold no negative amount: the row "-0.01" is itself out of range.
    std::int32_t count;  // -1: refused with what
    const char* what;
  };
  // Both long strings are named objects because the rows keep only pointers into them. One is an
  // integer far past the range; the other has its first nonzero digit at place 10,000 and must be
  // refused for its places, not read as zero.
  const std::string many_digits(10'000, '7');
  const std::string tiny = "0." + std::string(9'999, '0') + "1";
  // Places are judged on the value, not the spelling: 12300e-3 is 12.300 and reads as 1230, while
  // 1234.5e-2 is 12.345 and is refused. The exponent 1099511627776 is 2^40, too large for 32 bits,
  // yet zero with it is still zero. Offsets inside a string count from 0, so the comma of "12,34"
  // is at 2; syntax errors count bytes from 1.
  const row rows[] = {
      {"\"12.34\"", 1234, ""},
      {"12.34", 1234, ""},
      {"0.1", 10, ""},
      {"1e2", 10'000, ""},
      {"1E+2", 10'000, ""},
      {"0.5e1", 500, ""},
      {"1.2300e1", 1230, ""},
      {"12300e-3", 1230, ""},
      {" 7 ", 700, ""},
      {"-0", 0, ""},
      {"-0.0", 0, ""},
      {"0e1099511627776", 0, ""},
      {"100000", 10'000'000, ""},
      {"\"1e2\"", 10'000, ""},
      {"12.345", -1, "JSON amount with more places than the type holds"},
      {"1234.5e-2", -1, "JSON amount with more places than the type holds"},
      {"\"12.345\"", -1, "JSON amount with more places than the type holds"},
      {tiny.c_str(), -1, "JSON amount with more places than the type holds"},
      {"1e-1099511627776", -1, "JSON amount with more places than the type holds"},
      {"100000.01", -1, "JSON amount out of the type's range"},
      {"-0.01", -1, "JSON amount out of the type's range"},
      {"1e400", -1, "JSON amount out of the type's range"},
      {"-1e400", -1, "JSON amount out of the type's range"},
      {many_digits.c_str(), -1, "JSON amount out of the type's range"},
      {"1e1099511627776", -1, "JSON amount out of the type's range"},
      {"18446744073709551615", -1, "JSON amount out of the type's range"},
      {"\"abc\"", -1, "JSON string that is no amount at offset 0"},
      {"\"12,34\"", -1, "JSON string that is no amount at offset 2"},
      {"\"\"", -1, "JSON string that is no amount at offset 0"},
      {"\" 12\"", -1, "JSON string that is no amount at offset 0"},
      {"null", -1, "JSON null where an amount was read"},
      {"true", -1, "JSON boolean where an amount was read"},
      {"[1]", -1, "JSON array where an amount was read"},
      {"{\"a\":1}", -1, "JSON object where an amount was read"},
      {"", -1, "JSON syntax error at byte 1"},
      {"12 13", -1, "JSON syntax error at byte 5"},
      {"012", -1, "JSON syntax error at byte 3"},
      {"1.", -1, "JSON syntax error at byte 3"},
      {"NaN", -1, "JSON syntax error at byte 1"},
  };
  for (const row& r : rows) {
    // The cut to 40 characters keeps a failure readable for the documents of 10,000 digits.
    SCOPED_TRACE(std::string(r.document).substr(0, 40));
    // Taken once and handed to the read, so that the line in the message is this one and not that
    // of the call.
    const auto here = source_place::current();
    if (r.count >= 0) {
      EXPECT_EQ(js::read<dollars>(r.document, here).count(), r.count);
      continue;
    }
    EXPECT_FAILURE((void)js::read<dollars>(r.document, here), &rt::data_error, at(here, r.what));
  }
}

TEST(Json, TheWholeRangeOf64BitCountsIsExactWhereADoubleIsNot) {
  // Near this value neighbouring doubles are 16 apart, so a detour through one would lose the
  // cents and more.
  EXPECT_EQ(js::read<cents64>("92233720368547758.07"), cents64::from_count(top64));
  EXPECT_EQ(js::read<cents64>("-92233720368547758.07"), cents64::from_count(-top64));
  EXPECT_EQ(js::read<cents64>("9223372036854775807e-2"), cents64::from_count(top64));
  // One cent more makes the count 2^63, the first that does not fit.
  const auto here = source_place::current();
  EXPECT_FAILURE((void)js::read<cents64>("92233720368547758.08", here), &rt::data_error,
                 at(here, "JSON amount out of the type's range"));
  // A step of 100: whole hundreds only.
  EXPECT_EQ(js::read<hundreds>("1.23e4"), hundreds::from_count(123));
  // 12300.0 is exactly 123 steps, its zero after the point adding nothing. 12310 would be 123.1
  // steps, so it is refused for its places although it is a whole number well within range.
  EXPECT_EQ(js::read<hundreds>("12300.0"), hundreds::from_count(123));
  const auto there = source_place::current();
  EXPECT_FAILURE((void)js::read<hundreds>("12310", there), &rt::data_error,
                 at(there, "JSON amount with more places than the type holds"));
}

TEST(Json, RatesWriteAndReadAsAmountsDo) {
  using coinfold::money::rate;
  const nlohmann::json j = {{"tax", rate<5>::literal("0.08875")}};
  EXPECT_EQ(j.dump(), R"({"tax":"0.08875"})");
  // The number form fills up to the five places of the rate, so -0.5 gains four zeros.
  EXPECT_EQ(js::text(rate<5>::literal("-0.5"), js::form::number), "-0.50000");
  EXPECT_EQ(js::read<rate<5>>("8.875e-2"), rate<5>::literal("0.08875"));
  EXPECT_EQ(js::get<rate<5>>(js::parse(j.dump())["tax"]), rate<5>::literal("0.08875"));
  // At four places 0.08875 would be a count of 887.5, which is refused and not rounded.
  const auto here = source_place::current();
  EXPECT_FAILURE((void)js::read<rate<4>>("0.08875", here), &rt::data_error,
                 at(here, "JSON amount with more places than the type holds"));
}

TEST(Json, AmountsOfACurrencyWriteWithoutTheirCodeAndReadInIt) {
  using coinfold::money::amount;
  using coinfold::money::any_amount;
  using coinfold::money::currency;
  // The JSON text holds no currency, so whoever reads it must supply one, by the type as with JPY
  // below or by an argument as with get_any.
  const nlohmann::json j = {{"price", amount<"USD">::literal("19.95")}};
  EXPECT_EQ(j.dump(), R"({"price":"19.95"})");
  EXPECT_EQ(js::read<amount<"JPY">>("1.5e3"), amount<"JPY">::from_count(1500));
  // The 3 is the number of places: a count of -12345 is -12.345.
  const any_amount dinar = any_amount::from_count(-12'345, 3, currency::of<"BHD">());
  EXPECT_EQ(js::text(dinar), "\"-12.345\"");
  EXPECT_EQ(js::text(dinar, js::form::number), "-12.345");
  const nlohmann::json doc =
      js::parse(R"({"currency": "BHD", "amount": -12.345, "yen": 1500, "gold": "1"})");
  const auto code = currency::find(doc["currency"].get<std::string>());
  // An assertion that stops the test, since the code is dereferenced next.
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(js::get_any(doc["amount"], *code), dinar);
  EXPECT_EQ(js::get_any(doc["yen"], currency::of<"JPY">()),
            any_amount::from_count(1500, 0, currency::of<"JPY">()));
  // The same number that reads as BHD has one place too many for EUR, so the currency passed in
  // decides the places allowed.
  auto here = source_place::current();
  EXPECT_FAILURE((void)js::get_any(doc["amount"], currency::of<"EUR">(), here), &rt::data_error,
                 at(here, "JSON amount with more places than the type holds"));
  // The text "1" is a good amount, so this refusal comes from the currency: a constraint_error
  // from the range check, not a data_error about the document.
  here = source_place::current();
  EXPECT_FAILURE((void)js::get_any(doc["gold"], *currency::find("XAU"), here),
                 &rt::constraint_error, at(here, "range check failed"));
}

TEST(Json, AParsedDocumentKeepsEveryNumbersText) {
  const std::string document =
      R"({"a": 0.1, "b": "12.34", "c": 7, "d": 1e2, "e": [0.30000000000000004, -0], "f": null})";
  const nlohmann::json doc = js::parse(document);
  // js::parse stores a number as a string of its source text, so 0.1 and "12.34" look alike in the
  // result. Code that must tell numbers from strings cannot do it from this document.
  EXPECT_TRUE(doc["a"].is_string());
  EXPECT_EQ(doc["a"], "0.1");
  EXPECT_EQ(js::get<dollars>(doc["a"]), dollars::literal("0.10"));
  EXPECT_EQ(js::get<dollars>(doc["b"]), dollars::literal("12.34"));
  EXPECT_EQ(js::get<dollars>(doc["c"]), dollars::literal("7.00"));
  EXPECT_EQ(js::get<dollars>(doc["d"]), dollars::literal("100.00"));
  EXPECT_EQ(js::get<dollars>(doc["e"][1]), dollars::literal("0.00"));
  // 0.30000000000000004 has 17 places and its full text survives the parse, so it is refused where
  // rounding would have given 0.30.
  auto here = source_place::current();
  EXPECT_FAILURE((void)js::get<dollars>(doc["e"][0], here), &rt::data_error,
                 at(here, "JSON amount with more places than the type holds"));
  here = source_place::current();
  EXPECT_FAILURE((void)js::get<dollars>(doc["f"], here), &rt::data_error,
                 at(here, "JSON null where an amount was read"));
  // An ordinary parse has made a double of 0.1 already: refused.
  const nlohmann::json plain = nlohmann::json::parse(document);
  here = source_place::current();
  EXPECT_FAILURE((void)js::get<dollars>(plain["a"], here), &rt::data_error,
                 at(here, "JSON double where an amount was read"));
  // The ordinary parse keeps 7 as an integer, which is exact, so it is still accepted.
  EXPECT_EQ(js::get<dollars>(plain["c"]), dollars::literal("7.00"));
  // Hostile documents fail by name.
  here = source_place::current();
  // Byte 18 is the last digit of 1e400; in the next document byte 13 is the bracket after the
  // stray comma.
  EXPECT_FAILURE((void)js::parse(R"({"a": [1, 2, 1e400]})", here), &rt::data_error,
                 at(here, "JSON number out of any amount's range at byte 18"));
  here = source_place::current();
  EXPECT_FAILURE((void)js::parse(R"({"a": [1, 2,]})", here), &rt::data_error,
                 at(here, "JSON syntax error at byte 13"));
  // Parsing or destroying this with one call a level could exhaust the stack at 100,000 levels.
  const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
  EXPECT_TRUE(js::parse(deep).is_array());
}

TEST(Json, RandomAmountsRoundTripInBothForms) {
  // The fixed seed gives the same amounts on each run, so a failing index can be found again.
  std::mt19937_64 random(11);
  std::vector<cents64> values = {cents64::from_count(top64), cents64::from_count(-top64),
                                 cents64::literal("0.00")};
  while (values.size() < 20'000) {
    // The shift clears the top bit, leaving 0 to 2^63-1, so neither the cast nor the negation
    // below can overflow.
    auto c = static_cast<std::int64_t>(random() >> 1);
    // About half the values are cut to below a random power of two, up to 2^49; without this
    // nearly all would be huge and short amounts would go untested.
    if (random() % 2) c %= std::int64_t{1} << (random() % 50);
    values.push_back(cents64::from_count(random() % 2 ? c : -c));
  }
  std::string document = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) document += ',';
    // Even indexes are written as strings and odd ones as numbers, so one document mixes both
    // forms.
    js::append(document, values[i], i % 2 ? js::form::number : js::form::string);
  }
  document += ']';
  const nlohmann::json doc = js::parse(document);
  ASSERT_EQ(doc.size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    ASSERT_EQ(js::get<cents64>(doc[i]), values[i]) << i;
    // Each value also goes through the number form alone, including those the document held as
    // strings.
    ASSERT_EQ(js::read<cents64>(js::text(values[i], js::form::number)), values[i]);
  }
}

}  // namespace
