#include <coinfold/coinfold.h>   // the money types, their text and I/O
#include <coinfold/money/fmt.h>  // the {fmt} formatter

#include <exception>
#include <iostream>
#include <string>
#include <unordered_map>

using namespace coinfold::money;

int main() {
  // Exact: a hundred thousand times 0.03 is 3000.00, every store range-checked.
  dollars total = dollars::literal("0.00");
  for (int i = 0; i < 100'000; ++i) total += dollars::literal("0.03");
  const auto rest = total - dollars::from_count(12'345);  // unconstrained: 2876.55
  dollars kept;
  kept.store(rest);  // the range check is here
  // 3000.00 [     2876.55]
  std::cout << total << ' ' << fmt::format("[{:>12.2}]", kept) << '\n';

  // Split without losing a cent; sum per account; signed 64-bit cents.
  std::unordered_map<std::string, dollars> accounts;
  const auto parts = allocate(dollars::literal("100.00"), 3);  // 33.34 33.33 33.33
  for (const dollars part : parts) accounts["rent"] += part;
  cents64 balance = cents64::literal("-12.50");
  balance -= cents64::literal("0.75");
  // 100.00 33.34 -13.25
  std::cout << accounts["rent"] << ' ' << parts[0] << ' ' << balance << '\n';

  // Read back strictly: a place too many is an error, never a rounding.
  char text[chars_room<dollars>];
  const auto written = to_chars(text, text + sizeof text, kept);
  dollars back;
  const bool same = from_chars(text, written.ptr, back).ec == std::errc{} && back == kept;
  const std::string_view typed = "12.345";
  const auto refused = from_chars(typed.data(), typed.data() + typed.size(), back);
  // 1 5 (refused at the "5")
  std::cout << same << ' ' << (refused.ptr - typed.data()) << '\n';

  // A failure is a std::exception that names itself and the place.
  try {
    total += parse_strict<dollars>("97000.01");  // past 100000.00
  } catch (const std::exception& e) {
    // CONSTRAINT_ERROR : readme_example.cpp:42 range check failed
    std::cout << e.what() << '\n';
  }

  // Rates: the product is exact until a rounding is named.
  const auto tax = dollars::literal("30.73") * rate<5>::percent("8.875");  // 2.7272875
  const auto vat = dollars::literal("19.95") * rate<3>::literal("1.055");  // 21.04725
  const auto tip = dollars::literal("0.75") * rate<2>::percent("6");       // 0.0450
  // 2.7272875 2.73 21.04725 21.05 0.0450 0.05 0.04
  std::cout << tax << ' ' << rescale<dollars>(tax, rounding::half_even) << ' ' << vat << ' '
            << rescale<dollars>(vat, rounding::half_even) << ' ' << tip << ' '
            << rescale<dollars>(tip, rounding::half_away_from_zero) << ' '
            << rescale<dollars>(tip, rounding::half_even) << '\n';

  // Currencies in the type, exchange by a rate of the pair: USD + EUR does not compile.
  const auto fx = exchange_rate<"USD", "EUR", 4>::literal("0.8937");
  const auto price = amount<"USD">::literal("1234.56");
  const amount<"EUR"> euros = convert(price, fx, rounding::half_even);  // 1103.326272
  // USD 1234.56 is 1103.326272 EUR, 1103.33 EUR
  std::cout << text_with_code(price) << " is " << text_with_code(price * fx, code_place::after)
            << ", " << text_with_code(euros, code_place::after) << '\n';

  // Grouped as a spreadsheet shows it, and read back strictly; a locale's marks under L.
  const cents64 sales = cents64::literal("1234567.89");
  const std::string grouped = fmt::format("{:,}", sales);
  cents64 read;
  const auto r = from_grouped_chars(grouped.data(), grouped.data() + grouped.size(), read);
  // 1,234,567.89 1_234_567.89 0,001,234,567.89 1
  std::cout << grouped << ' ' << fmt::format("{:_} {:016,}", sales, sales) << ' '
            << (r.ec == std::errc{} && read == sales) << '\n';
  struct indian : std::numpunct<char> {
    char do_thousands_sep() const override { return ','; }
    std::string do_grouping() const override { return "\3\2"; }
  };
  const std::locale india(std::locale::classic(), new indian);
  // 12,34,567.89 1235
  std::cout << fmt::format(india, "{:L} {:.0}", sales, dollars::literal("1234.50")) << '\n';
}
