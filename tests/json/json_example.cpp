#include <coinfold/money/json.h>
#include <coinfold/money/ostream.h>

#include <exception>
#include <iostream>

using namespace coinfold::money;

int main() {
  // Numbers are read from their text, never through a double.
  const auto doc = json::parse(R"({"price": 0.1, "fee": "2.50", "top": 92233720368547758.07})");
  const dollars price = json::get<dollars>(doc["price"]);
  const cents64 top = json::get<cents64>(doc["top"]);
  // 0.10 2.50 92233720368547758.07
  std::cout << price << ' ' << json::get<dollars>(doc["fee"]) << ' ' << top << '\n';

  // An amount writes as a string by default, or as an exact number token.
  const nlohmann::json out = {{"total", price}};
  // {"total":"0.10"} 92233720368547758.07
  std::cout << out.dump() << ' ' << json::text(top, json::form::number) << '\n';

  // A place too many is refused, never rounded; so is a number past the type.
  for (const char* text : {"12.345", "1e400"}) {
    try {
      (void)json::read<dollars>(text);
    } catch (const std::exception& e) {
      std::cout << e.what() << '\n';
    }
  }
}
