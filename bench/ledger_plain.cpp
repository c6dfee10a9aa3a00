// The ledger workload in plain C++: lines of "date text amount" read with std::getline, each
// amount read with std::from_chars into int64 cents, summed per text in an unordered_map, and
// a report of the sums in text order and their total, formatted with {fmt}; the same bytes as
// ledger_coinfold.
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// "-12.50" as -1250; false for anything else than digits, a point and two places.
bool parse_cents(std::string_view s, std::int64_t& cents) {
  const char* p = s.data();
  const char* const end = p + s.size();
  const bool minus = p != end && *p == '-';
  if (minus) ++p;
  std::int64_t whole = 0;
  auto r = std::from_chars(p, end, whole);
  if (r.ec != std::errc() || r.ptr == end || *r.ptr != '.' || end - r.ptr != 3) return false;
  int places = 0;
  r = std::from_chars(r.ptr + 1, end, places);
  if (r.ec != std::errc() || r.ptr != end) return false;
  cents = whole * 100 + places;
  if (minus) cents = -cents;
  return true;
}

// The text, a blank, and the sum with at least 12 characters before the point.
void put_row(fmt::memory_buffer& out, std::string_view text, std::int64_t cents) {
  const std::uint64_t m =
      cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
  char whole[24];
  char* const end = fmt::format_to(whole, "{}{}", cents < 0 ? "-" : "", m / 100);
  fmt::format_to(std::back_inserter(out), "{} {:>12}.{:02}\n", text,
                 std::string_view(whole, static_cast<std::size_t>(end - whole)), m % 100);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::ifstream in(argv[1]);
  if (!in) return 1;
  std::unordered_map<std::string, std::int64_t> sums;
  std::int64_t total = 0;
  std::string line, key;
  while (std::getline(in, line)) {
    const std::string_view l = line;
    const std::size_t text_at = l.find(' ') + 1;
    const std::size_t amount_at = l.find(' ', text_at) + 1;
    key.assign(l.substr(text_at, amount_at - 1 - text_at));
    std::int64_t cents = 0;
    if (!parse_cents(l.substr(amount_at), cents)) return 1;
    sums[key] += cents;
    total += cents;
  }
  std::vector<std::pair<std::string, std::int64_t>> rows(sums.begin(), sums.end());
  std::sort(rows.begin(), rows.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  fmt::memory_buffer out;
  for (const auto& [text, sum] : rows) put_row(out, text, sum);
  put_row(out, "total", total);
  return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() ? 0 : 1;
}
