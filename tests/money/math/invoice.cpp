// An invoice, worked with the money math's names alone: lines of quantity
// times unit price in dollars and in euros, a discount percentage, a tax
// rate with three places of a percent, the totals per currency, the grand
// total in dollars with the euros converted, the grand total in yen, and
// the grand total in three instalments. No count is touched.
//
// It reads, one item a line:
//   discount <percent>           "10" or "12.5"
//   tax <percent>                "8.875"
//   rate EUR USD <rate>          dollars for a euro, four places
//   rate USD JPY <rate>          yen for a dollar, three places
//   line <quantity> <price>      "3 USD 19.95", "2 EUR 7.50"
// and writes every figure, one a line, with its code.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <coinfold/coinfold.h>

namespace {

using namespace coinfold::money;

using usd = amount<"USD">;
using eur = amount<"EUR">;
using jpy = amount<"JPY">;

constexpr rounding mode = rounding::half_even;

// The figures of one currency's part of the invoice.
template <currency_code C>
struct part {
  amount<C> subtotal = amount<C>::literal("0");

  void add_line(long quantity, amount<C> price) {
    const amount<C> line = amount<C>::checked(price * quantity);
    std::cout << "line " << quantity << " x " << text_with_code(price) << " = "
              << text_with_code(line) << '\n';
    subtotal += line;
  }

  // The total after the discount and the tax, each rounded once to the
  // minor unit.
  amount<C> total(rate<4> discount, rate<5> tax) const {
    const amount<C> off = multiply<amount<C>>(subtotal, discount, mode);
    const amount<C> net = amount<C>::checked(subtotal - off);
    const amount<C> levy = multiply<amount<C>>(net, tax, mode);
    const amount<C> sum = amount<C>::checked(net + levy);
    std::cout << "subtotal " << text_with_code(subtotal) << '\n'
              << "discount " << text_with_code(off) << '\n'
              << "net " << text_with_code(net) << '\n'
              << "tax " << text_with_code(levy) << '\n'
              << "total " << text_with_code(sum) << '\n';
    return sum;
  }
};

template <class R, class Text>
R percent(const Text& text) {
  R r;
  if (from_chars_percent(text.data(), text.data() + text.size(), r).ec != std::errc{}) {
    std::cerr << "not a percentage: " << text << '\n';
    std::exit(2);
  }
  return r;
}

template <class FX>
FX exchange(const std::string& text) {
  typename FX::rate_type r;
  if (from_chars(text.data(), text.data() + text.size(), r).ec != std::errc{}) {
    std::cerr << "not a rate: " << text << '\n';
    std::exit(2);
  }
  return FX(r);
}

}  // namespace

int main(int argc, char** argv) {
  std::ifstream file;
  if (argc > 1) file.open(argv[1]);
  std::istream& in = argc > 1 ? file : std::cin;
  rate<4> discount;
  rate<5> tax;
  exchange_rate<"EUR", "USD", 4> eur_usd;
  exchange_rate<"USD", "JPY", 3> usd_jpy;
  part<"USD"> dollars_part;
  part<"EUR"> euros_part;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string what;
    words >> what;
    std::string a, b, c;
    if (what == "discount") {
      words >> a;
      discount = percent<rate<4>>(a);
    } else if (what == "tax") {
      words >> a;
      tax = percent<rate<5>>(a);
    } else if (what == "rate") {
      words >> a >> b >> c;
      if (a == "EUR" && b == "USD")
        eur_usd = exchange<decltype(eur_usd)>(c);
      else
        usd_jpy = exchange<decltype(usd_jpy)>(c);
    } else if (what == "line") {
      long quantity = 0;
      words >> quantity;
      std::string rest;
      std::getline(words >> std::ws, rest);
      // The price's currency is known only from the text.
      const any_amount price = parse_with_code<any_amount>(rest);
      if (price.currency() == currency::of<"USD">())
        dollars_part.add_line(quantity, price.to<usd>());
      else
        euros_part.add_line(quantity, price.to<eur>());
    }
  }
  std::cout << "discount " << discount << " tax " << tax << '\n';
  const usd dollars_total = dollars_part.total(discount, tax);
  const eur euros_total = euros_part.total(discount, tax);
  const usd converted = convert(euros_total, eur_usd, mode);
  const usd grand = usd::checked(dollars_total + converted);
  std::cout << "converted " << text_with_code(converted) << '\n'
            << "grand total " << text_with_code(grand) << '\n'
            << "grand total " << text_with_code(convert(grand, usd_jpy, mode)) << '\n';
  for (const usd& instalment : allocate(grand, 3))
    std::cout << "instalment " << text_with_code(instalment) << '\n';
}
