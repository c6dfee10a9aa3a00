// Reads transactions from a JSON file, [{"account": "...", "amount": ...}],
// each amount a number or a string, stores them in PostgreSQL and in SQLite,
// and writes the per-account totals three ways: coinfold's own sum, and SQL
// SUM() over each store, one line "<source> <account> <total>" each. Exit
// status 0 when the three agree, 1 when they do not, 2 on a failure.
//   ledger_program <transactions.json> <sqlite file> <libpq conninfo>
#include <coinfold/money/json.h>
#include <coinfold/money/postgres.h>
#include <coinfold/money/sqlite.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace js = coinfold::money::json;
namespace pg = coinfold::money::postgres;
namespace sq = coinfold::money::sqlite;
using coinfold::money::cents64;

// One transaction: at most a billion either way.
using entry = coinfold::money::fixed_decimal_64<2, -100'000'000'000, 100'000'000'000, 11, 2>;
using totals = std::vector<std::pair<std::string, cents64>>;

// The amount keeps to entry's range, 10^11 hundredths either way, while totals are cents64, whose
// last count is near 9.2 * 10^18. An account can therefore take some 92 million transactions at
// the limit before its sum runs out of room.
struct transaction {
  std::string account;
  entry amount;
};

std::vector<transaction> read_transactions(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const nlohmann::json doc = js::parse(text.str());
  std::vector<transaction> v;
  v.reserve(doc.size());
  // at() throws on a missing key, so a transaction without an account or an amount ends the run
  // with status 2 instead of being skipped.
  for (const auto& t : doc)
    v.push_back({t.at("account").get<std::string>(), js::get<entry>(t.at("amount"))});
  return v;
}

// The map hands its accounts out in byte order. Both queries sort the same way, which matters
// because main compares the totals position by position.
totals own_sums(const std::vector<transaction>& v) {
  std::map<std::string, cents64> sums;
  for (const auto& t : v) {
    auto [at, fresh] = sums.try_emplace(t.account, cents64::literal("0.00"));
    at->second += t.amount;
  }
  return {sums.begin(), sums.end()};
}

void check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
    throw std::runtime_error(sqlite3_errmsg(db));
}

// CREATE TABLE has no IF NOT EXISTS, so the file must not hold a tx table already.
totals sqlite_sums(const std::vector<transaction>& v, const char* path) {
  sqlite3* db = nullptr;
  check(sqlite3_open(path, &db), db);
  // The BEGIN puts all the inserts in one transaction; without it SQLite would commit each row on
  // its own.
  check(sqlite3_exec(db, "CREATE TABLE tx (account TEXT, units INTEGER); BEGIN", nullptr, nullptr,
                     nullptr),
        db);
  sqlite3_stmt* insert = nullptr;
  check(sqlite3_prepare_v2(db, "INSERT INTO tx VALUES (?, ?)", -1, &insert, nullptr), db);
  for (const auto& t : v) {
    // A statement that has been stepped must be reset before it takes new bindings. On the first
    // pass this does nothing.
    sqlite3_reset(insert);
    // SQLITE_STATIC makes SQLite keep the pointer without copying, which holds because v outlives
    // every step.
    sqlite3_bind_text(insert, 1, t.account.data(), static_cast<int>(t.account.size()),
                      SQLITE_STATIC);
    sq::bind_units(insert, 2, t.amount);
    check(sqlite3_step(insert), db);
  }
  sqlite3_finalize(insert);
  check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
  sqlite3_stmt* sum = nullptr;
  check(sqlite3_prepare_v2(db, "SELECT account, SUM(units) FROM tx GROUP BY account ORDER BY 1", -1,
                           &sum, nullptr),
        db);
  totals out;
  while (sqlite3_step(sum) == SQLITE_ROW)
    out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(sum, 0)),
                     sq::column<cents64>(sum, 1));
  // The statement goes before its connection: sqlite3_close refuses to close while one is still
  // open.
  sqlite3_finalize(sum);
  sqlite3_close(db);
  return out;
}

totals postgres_sums(const std::vector<transaction>& v, const char* conninfo) {
  PGconn* c = PQconnectdb(conninfo);
  if (PQstatus(c) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(c));
  pg::exec(c, "CREATE TEMP TABLE tx (account text, amount numeric(20,2))");
  pg::exec(c, "BEGIN");
  // Two parameters a row make 2000 a statement, well under the 65535 the protocol can number.
  constexpr std::size_t batch = 1000;
  pg::params p;
  for (std::size_t first = 0; first < v.size(); first += batch) {
    const std::size_t n = std::min(batch, v.size() - first);
    // Two rows give "INSERT INTO tx VALUES ($1,$2),($3,$4)". Numbering starts again at $1 in each
    // batch, so p is cleared along with the text.
    std::string insert = "INSERT INTO tx VALUES ";
    p.clear();
    for (std::size_t i = 0; i < n; ++i) {
      insert +=
          (i ? ",($" : "($") + std::to_string(2 * i + 1) + ",$" + std::to_string(2 * i + 2) + ")";
      p.add(v[first + i].account).add(v[first + i].amount);
    }
    pg::exec(c, insert.c_str(), p, pg::format::text);
  }
  pg::exec(c, "COMMIT");
  // COLLATE "C" sorts by bytes whatever the database's locale, as own_sums does. Amounts went in
  // as text and the sums come back binary, so both forms are used.
  const pg::result r = pg::exec(
      c, "SELECT account, sum(amount) FROM tx GROUP BY account ORDER BY account COLLATE \"C\"",
      pg::params(), pg::format::binary);
  totals out;
  for (int row = 0; row < PQntuples(r.get()); ++row)
    out.emplace_back(std::string(PQgetvalue(r.get(), row, 0), PQgetlength(r.get(), row, 0)),
                     pg::get<cents64>(r.get(), row, 1));
  PQfinish(c);
  return out;
}

void write(const char* source, const totals& t) {
  for (const auto& [account, total] : t) {
    char text[coinfold::money::chars_room<cents64>];
    const auto end = to_chars(text, text + sizeof text, total).ptr;
    // to_chars writes no terminating zero, so the length goes to printf with the text.
    std::printf("%s %s %.*s\n", source, account.c_str(), static_cast<int>(end - text), text);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: ledger_program <transactions.json> <sqlite file> <conninfo>\n");
    return 2;
  }
  try {
    const std::vector<transaction> v = read_transactions(argv[1]);
    const totals own = own_sums(v);
    const totals in_postgres = postgres_sums(v, argv[3]);
    const totals in_sqlite = sqlite_sums(v, argv[2]);
    write("coinfold", own);
    write("postgres", in_postgres);
    write("sqlite", in_sqlite);
    // Equality needs the same accounts in the same order with the same totals, so a lost or extra
    // account also gives 1.
    return own == in_postgres && own == in_sqlite ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
}
