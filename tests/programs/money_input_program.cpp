// dollar_io under the real start-up: amounts read from standard input until
// its end, each written back on a line of its own; with the argument
// "positions" each is followed by the page, line and column of standard input
// after it. A bad amount ends the program through the unhandled-failure
// report.
#include <coinfold/decimal/decimal_io.h>
#include <coinfold/money/dollars.h>
#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/io_exceptions.h>
#include <coinfold/runtime/startup.h>
#include <coinfold/text_io/text_io.h>

#include <string>

namespace money = coinfold::money;
namespace tio = coinfold::text_io;
namespace rt = coinfold::runtime;

namespace {

bool positions_wanted() {
  if (rt::arg_count() < 2) return false;
  std::string a(static_cast<std::size_t>(rt::len_arg(1)), '\0');
  rt::fill_arg(a.data(), 1);
  return a == "positions";
}

void scenario() {
  const coinfold::decimal::decimal_io<money::dollars> dollar_io("coinfold:6");
  const bool positions = positions_wanted();
  for (;;) {
    money::dollars item;
    try {
      dollar_io.get(item);
    } catch (const rt::failure& f) {
      if (f.id() == &rt::end_error) return;
      throw;
    }
    dollar_io.put(item);
    if (positions) {
      tio::text_afcb* const in = tio::current_input();
      tio::put(" " + std::to_string(tio::page(in)) + " " + std::to_string(tio::line(in)) + " " +
               std::to_string(tio::col(in)));
    }
    tio::new_line();
  }
}

}  // namespace

int main(int argc, char** argv, char** envp) {
  return coinfold::runtime::start(argc, argv, envp, scenario);
}
