// dollar_io under the real start-up: amounts read from standard input (a
// pipe) until its end, each written back on a line of its own. A bad amount
// ends the program through the unhandled-failure report.
#include <coinfold/decimal/decimal_io.h>
#include <coinfold/money/dollars.h>
#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/io_exceptions.h>
#include <coinfold/runtime/startup.h>
#include <coinfold/text_io/text_io.h>

namespace money = coinfold::money;
namespace tio = coinfold::text_io;
namespace rt = coinfold::runtime;

namespace {

void scenario() {
  const coinfold::decimal::decimal_io<money::dollars> dollar_io("coinfold:6");
  for (;;) {
    money::dollars item;
    try {
      dollar_io.get(item);
    } catch (const rt::failure& f) {
      if (f.id() == &rt::end_error) return;
      throw;
    }
    dollar_io.put(item);
    tio::new_line();
  }
}

}  // namespace

int main(int argc, char** argv, char** envp) {
  return coinfold::runtime::start(argc, argv, envp, scenario);
}
