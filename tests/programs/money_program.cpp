// The money type under the real start-up: an accumulation that leaves the
// range, and the defaults of dollar_io.
#include <coinfold/decimal/decimal_io.h>
#include <coinfold/runtime/startup.h>
#include <coinfold/text_io/text_io.h>
#include <program/coinfold.h>

namespace money = coinfold::money;
namespace tio = coinfold::text_io;

namespace {

void scenario() {
  coinfold::decimal::decimal_io<money::dollars> dollar_io("coinfold:6");
  money::dollars total = money::dollars::from_count(9'999'990);
  dollar_io.put(total);
  tio::put(" ");
  money::accumulate(total, money::dollars::from_count(3), 100'000);
}

}  // namespace

int main(int argc, char** argv, char** envp) {
  return coinfold::runtime::start(argc, argv, envp, scenario);
}
