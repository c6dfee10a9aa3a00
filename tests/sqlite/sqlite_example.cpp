#include <coinfold/money/ostream.h>
#include <coinfold/money/sqlite.h>

#include <exception>
#include <iostream>

using namespace coinfold::money;

int main() {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db, "CREATE TABLE t (units INTEGER, text TEXT)", nullptr, nullptr, nullptr);

  // An amount binds as the INTEGER count of its units, or as its TEXT.
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?)", -1, &insert, nullptr);
  for (const char* text : {"0.10", "0.20", "1000.05"}) {
    const dollars x = parse_strict<dollars>(text);
    sqlite3_reset(insert);
    sqlite::bind_units(insert, 1, x);
    sqlite::bind_text(insert, 2, x);
    sqlite3_step(insert);
  }
  sqlite3_finalize(insert);

  // SUM() of the counts is exact; it reads back from either form.
  sqlite3_stmt* sum = nullptr;
  sqlite3_prepare_v2(db, "SELECT SUM(units), MAX(text), 0.30 FROM t", -1, &sum, nullptr);
  sqlite3_step(sum);
  // 1000.35 1000.05
  std::cout << sqlite::column<dollars>(sum, 0) << ' ' << sqlite::column<dollars>(sum, 1) << '\n';
  // A REAL is refused, never converted.
  try {
    (void)sqlite::column<dollars>(sum, 2);
  } catch (const std::exception& e) {
    std::cout << e.what() << '\n';
  }
  sqlite3_finalize(sum);
  sqlite3_close(db);
}
