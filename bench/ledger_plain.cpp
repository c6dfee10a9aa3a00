// The ledger workload in plain C++: lines of "date text amount" read with std::getline, each
// amount read with std::from_chars into int64 cents, summed per text in an unordered_map,
// credits and debits kept apart and the total their difference, the total split 50/30/20
// (each part truncated, the cents left over one at a time from the first), and a report of
// the sums in text order formatted with {fmt}; the same bytes as ledger_coinfold.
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

// The text, a blank, and the sum right-aligned in 12 characters with two places.
void put_row(fmt::memory_buffer& out, std::string_view text, std::int64_t cents) {
  const std::uint64_t m =
      cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
  char amount[32];
  char* const end = fmt::format_to(amount, "{}{}.{:02}", cents < 0 ? "-" : "", m / 100, m % 100);
  fmt::format_to(std::back_inserter(out), "{} {:>12}\n", text,
                 std::string_view(amount, static_cast<std::size_t>(end - amount)));
}

// total in parts proportional to the ratios, truncated toward zero; the cents that truncation
// left over go one each to the parts from the first.
std::vector<std::int64_t> split(std::int64_t total, const std::vector<std::int64_t>& ratios) {
  std::int64_t sum = 0;
  for (const std::int64_t r : ratios) sum += r;
  std::vector<std::int64_t> parts;
  std::int64_t given = 0;
  for (const std::int64_t r : ratios) {
    parts.push_back(total * r / sum);
    given += parts.back();
  }
  std::int64_t rest = total - given;
  const std::int64_t unit = rest < 0 ? -1 : 1;
  for (std::size_t i = 0; i < parts.size() && rest != 0; ++i) {
    if (ratios[i] == 0) continue;
    parts[i] += unit;
    rest -= unit;
  }
  return parts;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::ifstream in(argv[1]);
  if (!in) return 1;
  std::unordered_map<std::string, std::int64_t> sums;
  std::int64_t credits = 0;
  std::int64_t debits = 0;
  std::string line, key;
  while (std::getline(in, line)) {
    const std::string_view l = line;
    const std::size_t text_at = l.find(' ') + 1;
    const std::size_t amount_at = l.find(' ', text_at) + 1;
    key.assign(l.substr(text_at, amount_at - 1 - text_at));
    std::int64_t cents = 0;
    if (!parse_cents(l.substr(amount_at), cents)) return 1;
    sums[key] += cents;
    if (cents < 0)
      debits -= cents;
    else
      credits += cents;
  }
  const std::int64_t total = credits - debits;
  const std::vector<std::int64_t> parts = split(total, {50, 30, 20});

  std::vector<std::pair<std::string, std::int64_t>> rows(sums.begin(), sums.end());
  std::sort(rows.begin(), rows.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  fmt::memory_buffer out;
  for (const auto& [text, sum] : rows) put_row(out, text, sum);
  put_row(out, "credits", credits);
  put_row(out, "debits", debits);
  put_row(out, "total", total);
  put_row(out, "split50", parts[0]);
  put_row(out, "split30", parts[1]);
  put_row(out, "split20", parts[2]);
  return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() ? 0 : 1;
}
