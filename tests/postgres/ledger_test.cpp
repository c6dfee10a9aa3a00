// The whole way: 100 000 transactions in a JSON file, their amounts numbers
// and strings weighted to the edges, go through ledger_program into
// PostgreSQL (the test's own server) and SQLite (a file), and the totals
// per account that SUM() gives back from both are coinfold's own and those
// of a 128-bit model. Needs libpq, SQLite, nlohmann::json and a PostgreSQL
// server's binaries; without the binaries it skips and says so.
#include <gtest/gtest.h>

#include <coinfold/money/json.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "tests/postgres/server.h"
#include "tests/support/process.h"

namespace {

namespace js = coinfold::money::json;
using entry = coinfold::money::fixed_decimal_64<2, -100'000'000'000, 100'000'000'000, 11, 2>;

std::string amount_text(std::int64_t hundredths) {
  const bool minus = hundredths < 0;
  std::string d = std::to_string(minus ? -hundredths : hundredths);
  while (d.size() < 3) d.insert(d.begin(), '0');
  d.insert(d.end() - 2, '.');
  return (minus ? "-" : "") + d;
}

TEST(Ledger, TotalsFromPostgresAndSqliteAreCoinfoldsOwn) {
  COINFOLD_NEED_SERVER(server);
  coinfold::testing::temp_dir dir;
  std::mt19937_64 random(100'000);
  // The model: plain 64-bit sums of counts that cannot overflow them.
  std::map<std::string, std::int64_t> model;
  std::string document = "[";
  for (int i = 0; i < 100'000; ++i) {
    std::int64_t c = 0;
    switch (i % 5) {
      case 0:
        c = random() % 2 ? entry::last : entry::first;
        break;
      case 1:
        c = static_cast<std::int64_t>(random() % 100);  // cents
        break;
      default:
        c = static_cast<std::int64_t>(random() %
                                      (2 * static_cast<std::uint64_t>(entry::last) + 1)) -
            entry::last;
        break;
    }
    const std::string account = "acct-" + std::to_string(random() % 37);
    model[account] += c;
    document += i ? ",\n" : "\n";
    document += R"({"account": ")" + account + R"(", "amount": )";
    const entry x = entry::from_count(c);
    // Numbers in their plain form, with an exponent, and strings.
    if (i % 3 == 0) {
      js::append(document, x, js::form::number);
    } else if (i % 3 == 1) {
      document += std::to_string(c) + "e-2";
    } else {
      js::append(document, x, js::form::string);
    }
    document += "}";
  }
  document += "\n]\n";
  std::ofstream(dir.file("transactions.json"), std::ios::binary) << document;

  const auto r = coinfold::testing::run_process(
      PROGRAM_ledger_program,
      {dir.file("transactions.json"), dir.file("ledger.db"), server->conninfo()});
  EXPECT_EQ(r.err, "");
  ASSERT_EQ(r.status, 0) << r.out;
  std::string want;
  for (const char* source : {"coinfold", "postgres", "sqlite"})
    for (const auto& [account, total] : model)
      want += std::string(source) + " " + account + " " + amount_text(total) + "\n";
  EXPECT_EQ(r.out, want);
}

}  // namespace
