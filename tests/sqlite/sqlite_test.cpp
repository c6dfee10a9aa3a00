// <coinfold/money/sqlite.h> on a real database file in a temporary folder:
// random round trips as INTEGER counts and as TEXT, SUM() of the counts
// against coinfold's sum, and the refusals of REAL, NULL, BLOB and of what
// no amount of the type is. Needs SQLite (libsqlite3-dev).
#include <gtest/gtest.h>

#include <coinfold/money/sqlite.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/support/failure.h"

namespace {

namespace rt = coinfold::runtime;
namespace sq = coinfold::money::sqlite;
using coinfold::money::cents64;
using coinfold::money::dollars;
using coinfold::money::fixed_decimal_64;
using coinfold::money::source_place;

// Used with its negative as the bounds of the two types below, so the range is symmetric: the
// lowest 64-bit value is left out, and the negative of every count is a count too.
constexpr std::int64_t top64 = std::numeric_limits<std::int64_t>::max();
using units4 = fixed_decimal_64<4, -top64, top64, 16, 4>;
using hundreds = fixed_decimal_64<-2, -top64, top64, 22, 1>;

// A database file in a folder of its own, removed with the folder.
class SqliteFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, since mkdtemp puts the folder's real name over the X's in place.
    char name[] = "/tmp/coinfold-sqlite-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder_ = name;
    ASSERT_EQ(sqlite3_open((folder_ + "/money.db").c_str(), &db_), SQLITE_OK);
  }
  // Runs even when a fatal failure cut SetUp short, so each step must cope with a connection that
  // was never opened: sqlite3_close takes a null one and returns SQLITE_OK.
  void TearDown() override {
    // The statements first: a connection with one open does not close.
    statements_.clear();
    EXPECT_EQ(sqlite3_close(db_), SQLITE_OK);
    // With an error code passed, a folder that can't be removed neither throws nor fails the test.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  // The fatal check returns from this helper only; the calling test goes on to its next statement.
  void exec(const char* sql) {
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
  }
  // The fixture keeps ownership, so callers must not finalize the result. The check is non-fatal
  // because a fatal one can't stand in a function that returns a value; after a failure the caller
  // gets null.
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql, -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
    statements_.emplace_back(s);
    return s;
  }

  struct finalize {
    void operator()(sqlite3_stmt* s) const noexcept { sqlite3_finalize(s); }
  };
  std::string folder_;
  sqlite3* db_ = nullptr;
  std::vector<std::unique_ptr<sqlite3_stmt, finalize>> statements_;
};

// Gives the type's bounds, then 0, 1 and -1 where the range holds them, then random counts up to n
// values. Duplicates stay: a range of 0 to 10000000 starts with 0, 10000000, 0, 1.
template <class T>
std::vector<T> edge_values(std::mt19937_64& random, int n) {
  std::vector<T> v;
  for (const std::int64_t e : {std::int64_t{T::first}, std::int64_t{T::last}, std::int64_t{0},
                               std::int64_t{1}, std::int64_t{-1}})
    if (e >= T::first && e <= T::last) v.push_back(T::from_count(e));
  std::uniform_int_distribution<std::int64_t> any(T::first, T::last);
  while (static_cast<int>(v.size()) < n) {
    std::int64_t c = any(random);
    // Uniform draws from a 64-bit range are nearly all huge, so about half are cut to a remainder
    // by a power of two from 1 to 2^39. The remainder keeps the sign and never grows (-13 % 8 is
    // -5), so it stays inside any range that holds 0.
    if (random() % 2) c %= std::int64_t{1} << (random() % 40);
    v.push_back(T::from_count(c));
  }
  return v;
}

// Writes values of T through one statement and reads them back through the other. Both belong to
// the caller and serve every type in turn, so the select must return units and text in the order
// of the ids.
template <class T>
void round_trip(SqliteFile& f, sqlite3* db, sqlite3_stmt* insert, sqlite3_stmt* select,
                std::mt19937_64& random) {
  (void)f;
  // The ids start at 0 again for each type and would clash with the rows of the type before.
  sqlite3_exec(db, "DELETE FROM t", nullptr, nullptr, nullptr);
  const std::vector<T> values = edge_values<T>(random, 5000);
  // One transaction for all the rows; otherwise each insert would be a commit of its own to the
  // file.
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (std::size_t i = 0; i < values.size(); ++i) {
    // A statement that has been stepped refuses new bindings until it is reset.
    sqlite3_reset(insert);
    sqlite3_bind_int64(insert, 1, static_cast<sqlite3_int64>(i));
    sq::bind_units(insert, 2, values[i]);
    sq::bind_text(insert, 3, values[i]);
    ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_reset(select);
  for (const T& want : values) {
    ASSERT_EQ(sqlite3_step(select), SQLITE_ROW);
    // The stored types are checked before the values, to show that the column kept the form that
    // was bound and that both ways of reading are exercised.
    ASSERT_EQ(sqlite3_column_type(select, 0), SQLITE_INTEGER);
    ASSERT_EQ(sqlite3_column_type(select, 1), SQLITE_TEXT);
    ASSERT_EQ(sq::column<T>(select, 0), want);
    ASSERT_EQ(sq::column<T>(select, 1), want);
  }
  ASSERT_EQ(sqlite3_step(select), SQLITE_DONE);
}

TEST_F(SqliteFile, AmountsRoundTripAsCountsAndAsText) {
  exec("CREATE TABLE t (id INTEGER PRIMARY KEY, units INTEGER, text TEXT)");
  sqlite3_stmt* insert = prepare("INSERT INTO t VALUES (?, ?, ?)");
  sqlite3_stmt* select = prepare("SELECT units, text FROM t ORDER BY id");
  // A fixed seed, so a failure comes back on the next run. The types draw from one sequence, so
  // changing their order changes their values.
  std::mt19937_64 random(3);
  round_trip<dollars>(*this, db_, insert, select, random);
  round_trip<cents64>(*this, db_, insert, select, random);
  round_trip<units4>(*this, db_, insert, select, random);
  round_trip<hundreds>(*this, db_, insert, select, random);
  round_trip<coinfold::money::rate<9>>(*this, db_, insert, select, random);
  round_trip<coinfold::money::amount<"JPY">>(*this, db_, insert, select, random);
  round_trip<coinfold::money::amount<"BHD">>(*this, db_, insert, select, random);
}

// A count means nothing without its currency: 12345 with three places is BHD 12.345, and 1999 with
// two is EUR 19.99. The code is therefore stored in the row and looked up before either amount is
// read.
TEST_F(SqliteFile, AnAmountOfARunTimeCurrencyKeepsItsCodeBeside) {
  using coinfold::money::any_amount;
  using coinfold::money::currency;
  exec("CREATE TABLE t (code TEXT, units INTEGER, text TEXT)");
  sqlite3_stmt* insert = prepare("INSERT INTO t VALUES (?, ?, ?)");
  const any_amount values[] = {any_amount::from_count(-1500, 0, currency::of<"JPY">()),
                               any_amount::from_count(12'345, 3, currency::of<"BHD">()),
                               any_amount::from_count(1999, 2, currency::of<"EUR">())};
  for (const any_amount& x : values) {
    sqlite3_reset(insert);
    // The length is given, so the code needs no terminating null, and SQLITE_TRANSIENT makes
    // SQLite take its own copy.
    sqlite3_bind_text(insert, 1, x.currency().code().data(), 3, SQLITE_TRANSIENT);
    sq::bind_units(insert, 2, x);
    sq::bind_text(insert, 3, x);
    ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
  }
  sqlite3_stmt* select = prepare("SELECT code, units, text FROM t ORDER BY rowid");
  for (const any_amount& want : values) {
    ASSERT_EQ(sqlite3_step(select), SQLITE_ROW);
    const auto code = currency::find(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)));
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(sq::column_any(select, 1, *code), want);
    EXPECT_EQ(sq::column_any(select, 2, *code), want);
  }
  // The text of BHD 12.345 has places that yen do not.
  sqlite3_reset(select);
  ASSERT_EQ(sqlite3_step(select), SQLITE_ROW);
  ASSERT_EQ(sqlite3_step(select), SQLITE_ROW);
  // The place is taken once and passed in, so the expected message can name the same line. Offsets
  // count from 0: in 12.345 the 3 after the point is at offset 3, the first digit yen have no
  // place for.
  const auto here = source_place::current();
  EXPECT_FAILURE((void)sq::column_any(select, 2, currency::of<"JPY">(), here), &rt::data_error,
                 "sqlite_test.cpp:" + std::to_string(here.line()) +
                     " SQLite TEXT that is no amount at offset 3");
}

TEST_F(SqliteFile, TheSumOfTheCountsIsCoinfoldsSum) {
  exec("CREATE TABLE t (account TEXT, units INTEGER)");
  sqlite3_stmt* insert = prepare("INSERT INTO t VALUES (?, ?)");
  std::mt19937_64 random(5);
  // Amounts whose sum of 100 000 stays within cents64.
  using part = fixed_decimal_64<2, -92'233'720'368'547, 92'233'720'368'547, 15, 2>;
  std::vector<cents64> sums(7, cents64::literal("0.00"));
  exec("BEGIN");
  // Even if all the amounts fell to one account, 100 000 times 92 233 720 368 547 is 9 223 372 036
  // 854 700 000, just under the 64-bit limit, so neither SUM() nor the running sum overflows.
  // Raising the number of rows means lowering the bound.
  for (const part x : edge_values<part>(random, 100'000)) {
    const int account = static_cast<int>(random() % sums.size());
    sums[account] += x;
    sqlite3_reset(insert);
    const std::string name = "acct" + std::to_string(account);
    // The binding outlives name, which ends with this turn of the loop, so SQLite must copy it.
    sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sq::bind_units(insert, 2, x);
    ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
  }
  exec("COMMIT");
  // ORDER BY 1 sorts by the account's text, which matches the index k only while the numbers have
  // one digit: acct10 would come before acct2.
  sqlite3_stmt* total = prepare("SELECT account, SUM(units) FROM t GROUP BY account ORDER BY 1");
  for (std::size_t k = 0; k < sums.size(); ++k) {
    ASSERT_EQ(sqlite3_step(total), SQLITE_ROW);
    EXPECT_EQ(reinterpret_cast<const char*>(sqlite3_column_text(total, 0)),
              "acct" + std::to_string(k));
    EXPECT_EQ(sq::column<cents64>(total, 1), sums[k]);
  }
}

TEST_F(SqliteFile, WhatIsNoAmountIsRefusedNeverConverted) {
  // A NUMERIC column turns the text 12.34 into a REAL: it comes back refused.
  exec("CREATE TABLE t (n NUMERIC)");
  sqlite3_stmt* insert = prepare("INSERT INTO t VALUES (?)");
  sq::bind_text(insert, 1, dollars::literal("12.34"));
  ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
  struct row {
    const char* sql;
    const char* what;  // "": reads as want
    std::int32_t want;
  };
  // A literal in a SELECT has no column to convert it, so 12.0 stays REAL. Integers are counts and
  // texts are amounts: 10000000 is the top of the range, 100000.00, and '100000.01' is one unit
  // past it, as 10000001 is. '0.5' reads as 50 units.
  const row rows[] = {
      {"SELECT n FROM t", "SQLite REAL where an amount was read", 0},
      {"SELECT 0.1", "SQLite REAL where an amount was read", 0},
      {"SELECT 12.0", "SQLite REAL where an amount was read", 0},
      {"SELECT NULL", "NULL where an amount was read", 0},
      {"SELECT x'3132'", "SQLite BLOB where an amount was read", 0},
      {"SELECT -1", "SQLite INTEGER out of the type's range", 0},
      {"SELECT 10000001", "SQLite INTEGER out of the type's range", 0},
      {"SELECT '100000.01'", "SQLite TEXT out of the type's range", 0},
      {"SELECT '1.005'", "SQLite TEXT that is no amount at offset 4", 0},
      {"SELECT '12.34 '", "SQLite TEXT that is no amount at offset 5", 0},
      {"SELECT ''", "SQLite TEXT that is no amount at offset 0", 0},
      {"SELECT 'abc'", "SQLite TEXT that is no amount at offset 0", 0},
      {"SELECT 10000000", "", 10'000'000},
      {"SELECT '0.5'", "", 50},
      {"SELECT '-0'", "", 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.sql);
    sqlite3_stmt* s = prepare(r.sql);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    const auto here = source_place::current();
    if (*r.what == '\0') {
      EXPECT_EQ(sq::column<dollars>(s, 0, here).count(), r.want);
      continue;
    }
    EXPECT_FAILURE((void)sq::column<dollars>(s, 0, here), &rt::data_error,
                   "sqlite_test.cpp:" + std::to_string(here.line()) + " " + r.what);
  }
  // A column past the row's is an index fault; a bind past the parameters,
  // SQLite's own refusal.
  sqlite3_stmt* s = prepare("SELECT 1");
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  auto here = source_place::current();
  // Columns count from 0, so 1 is already past this row. SQLite leaves such a read undefined, so
  // the refusal has to come from the index check.
  EXPECT_FAILURE((void)sq::column<dollars>(s, 1, here), &rt::constraint_error,
                 "sqlite_test.cpp:" + std::to_string(here.line()) + " index check failed");
  // The insert was stepped above; without the reset SQLite would refuse the bind as misuse, not
  // for its index. Parameters count from 1, so 2 is the first one past the end.
  sqlite3_reset(insert);
  here = source_place::current();
  EXPECT_FAILURE(sq::bind_units(insert, 2, dollars::literal("1.00"), here), &rt::use_error,
                 "sqlite_test.cpp:" + std::to_string(here.line()) + " column index out of range");
}

}  // namespace
