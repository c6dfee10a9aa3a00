/*
 * Runs a user's body under the runtime's start: it prints 123.45 and a new line, then fails the
 * range check of a store, -0.01 lying below dollars' range.
 */
#include <coinfold/decimal/decimal_io.h>
#include <coinfold/money/dollars.h>
#include <coinfold/runtime/startup.h>
#include <coinfold/text_io/text_io.h>

namespace {

void user_main() {
  coinfold::decimal::decimal_io<coinfold::money::dollars> io("user:1");
  io.put(coinfold::money::dollars::from_count(123'45));
  coinfold::text_io::new_line();
  coinfold::money::dollars d;
  d.store(-coinfold::money::dollars::from_count(1), {"user", 2});
}

}  // namespace

int main(int argc, char** argv, char** envp) {
  return coinfold::runtime::start(argc, argv, envp, user_main);
}
