// The money types turned into text and nothing read back: both widths, the default layout and
// one given at the call, an exponent form among them. It links no scanner.
#include <cstdio>
#include <string>

#include <coinfold/money/dollars.h>

int main() {
  using coinfold::money::cents64;
  using coinfold::money::dollars;
  const std::string out = to_string(dollars::literal("1234.5")) + "|" +
                          to_string(cents64::literal("-0.07"), 1, 2, 2) + "|" +
                          to_string(dollars::literal("3"), 6, 2);
  std::puts(out.c_str());
  return 0;
}
