#include <coinfold/decimal/decimal_io.h>
#include <coinfold/money/dollars.h>
#include <coinfold/runtime/startup.h>
#include <coinfold/text_io/text_io.h>

using coinfold::money::dollars;

void my_main() {
  const coinfold::decimal::decimal_io<dollars> dollar_io("app:9");
  dollars total = dollars::literal(0);
  for (int i = 0; i < 1000; ++i) total.store(total + dollars::literal(3));
  dollar_io.put(total, 10, 4, 0);  // "        30.0000"
  coinfold::text_io::new_line();
  coinfold::text_io::put_line(to_string(total));  // "     30.00"
  if (total == dollars::literal(30'00)) coinfold::text_io::put_line("exact");
}

int main(int argc, char** argv, char** envp) {
  return coinfold::runtime::start(argc, argv, envp, my_main);
}
