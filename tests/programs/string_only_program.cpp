// The string forms of the money types, alone: a value read from a string and
// written back, both directions of cents64, and a refused text. It links
// against the conversions and the run time's failures only.
#include <cstdio>
#include <string>

#include <coinfold/money/dollars.h>

int main() {
  using coinfold::money::cents64;
  using coinfold::money::dollars;
  std::string out = to_string(dollars::parse(" 1234.5")) + "|" +
                    to_string(cents64::parse("-0.07"), 1, 2, 2) + "|";
  try {
    (void)dollars::parse("100000.01", {"ledger", 7});
  } catch (const coinfold::runtime::failure& f) {
    out += f.what();
  }
  std::puts(out.c_str());
  return 0;
}
