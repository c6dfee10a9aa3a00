// The ledger workload through coinfold: lines of "date text amount" read with get_line, each
// amount read with its decimal_io, summed per text in an unordered_map, and a report of the
// sums in text order and their total, written with the same decimal_io. Written as a user
// writes it today: a sum is stored back with the range check.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <coinfold/decimal/decimal_io.h>
#include <coinfold/money/dollars.h>
#include <coinfold/runtime/startup.h>
#include <coinfold/text_io/text_io.h>

namespace {

namespace money = coinfold::money;
namespace tio = coinfold::text_io;

// Hundredths, as wide as a sum of a long ledger needs.
using amount =
    money::fixed_decimal_64<2, -9'000'000'000'000'000'000, 9'000'000'000'000'000'000, 12, 2>;
const coinfold::decimal::decimal_io<amount> amount_io("ledger_coinfold:26");

void put_row(std::string_view text, amount sum) {
  tio::put(text);
  tio::put(' ');
  amount_io.put(sum);
  tio::new_line();
}

void ledger(const char* path) {
  tio::text_afcb* in = nullptr;
  tio::open(in, tio::in_file, path);
  std::unordered_map<std::string, amount> sums;
  amount total = amount::from_count(0);
  std::string key;
  char line[256];
  while (!tio::end_of_file(in)) {
    const std::string_view l(line, tio::get_line(in, line));
    const std::size_t text_at = l.find(' ') + 1;
    const std::size_t amount_at = l.find(' ', text_at) + 1;
    key.assign(l.substr(text_at, amount_at - 1 - text_at));
    amount x;
    int last = 0;
    amount_io.get(l.substr(amount_at), x, last);
    amount& sum = sums.try_emplace(key, amount::from_count(0)).first->second;
    sum.store(sum + x);
    total.store(total + x);
  }
  tio::close(in);
  std::vector<std::pair<std::string, amount>> rows(sums.begin(), sums.end());
  std::sort(rows.begin(), rows.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [text, sum] : rows) put_row(text, sum);
  put_row("total", total);
}

}  // namespace

int main(int argc, char** argv, char** envp) {
  if (argc != 2) return 2;
  return coinfold::runtime::start(argc, argv, envp, [&] { ledger(argv[1]); });
}
