#include <coinfold/money/dollars.h>
#include <coinfold/runtime/startup.h>
#include <coinfold/text_io/text_io.h>

using coinfold::money::dollars;

void my_main() {
  dollars total = dollars::literal("0.00");
  for (int i = 0; i < 1000; ++i) total += dollars::literal("0.03");
  const auto text = to_string(total, 10, 4);  // "        30.0000"
  coinfold::text_io::put_line(text);
  const dollars back = dollars::parse(text);     // the amount read back
  coinfold::text_io::put_line(to_string(back));  // "     30.00"
  if (back == dollars::literal("30.00")) coinfold::text_io::put_line("exact");
}

int main(int argc, char** argv, char** envp) {
  return coinfold::runtime::start(argc, argv, envp, my_main);
}
