// The ledger workload through coinfold, written as a user of the money types writes it: lines
// of "date text amount" read with get_line, each amount read by the strict from_chars into
// cents64, summed per text in an unordered_map with +=, credits and debits kept apart and the
// total their difference, the total split 50/30/20 with allocate, and a report of the sums in
// text order formatted with {fmt} ("{:>12.2}"), written to standard output at once. Nothing
// here touches a count.
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include <coinfold/money/allocate.h>
#include <coinfold/money/chars.h>
#include <coinfold/money/dollars.h>
#include <coinfold/money/fmt.h>
#include <coinfold/runtime/startup.h>
#include <coinfold/text_io/text_io.h>

namespace {

namespace money = coinfold::money;
namespace tio = coinfold::text_io;

using money::cents64;
using account = std::string;

constexpr cents64 zero = cents64::literal("0.00");

void put_row(fmt::memory_buffer& out, std::string_view text, cents64 sum) {
  fmt::format_to(std::back_inserter(out), "{} {:>12.2}\n", text, sum);
}

void ledger(const char* path) {
  tio::text_afcb* in = nullptr;
  tio::open(in, tio::in_file, path);
  std::unordered_map<account, cents64> sums;
  cents64 credits = zero;
  cents64 debits = zero;
  account key;
  char line[256];
  while (!tio::end_of_file(in)) {
    const std::string_view l(line, tio::get_line(in, line));
    const std::size_t text_at = l.find(' ') + 1;
    const std::size_t amount_at = l.find(' ', text_at) + 1;
    key.assign(l.substr(text_at, amount_at - 1 - text_at));
    const std::string_view amount_text = l.substr(amount_at);
    cents64 x;
    const auto r =
        money::from_chars(amount_text.data(), amount_text.data() + amount_text.size(), x);
    if (r.ec != std::errc{}) {
      coinfold::runtime::set_exit_status(1);
      return;
    }
    sums.try_emplace(key, zero).first->second += x;
    if (x < zero)
      debits -= x;
    else
      credits += x;
  }
  tio::close(in);
  const cents64 total = cents64::checked(credits - debits);
  const std::vector<cents64> split = money::allocate(total, {50, 30, 20});

  std::vector<std::pair<account, cents64>> rows(sums.begin(), sums.end());
  std::sort(rows.begin(), rows.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  fmt::memory_buffer out;
  for (const auto& [text, sum] : rows) put_row(out, text, sum);
  put_row(out, "credits", credits);
  put_row(out, "debits", debits);
  put_row(out, "total", total);
  put_row(out, "split50", split[0]);
  put_row(out, "split30", split[1]);
  put_row(out, "split20", split[2]);
  // The report is one put; its last line terminator is the file's own.
  tio::put(std::string_view(out.data(), out.size() - 1));
  tio::new_line();
}

}  // namespace

int main(int argc, char** argv, char** envp) {
  if (argc != 2) return 2;
  return coinfold::runtime::start(argc, argv, envp, [&] { ledger(argv[1]); });
}
