#include <coinfold/money/ostream.h>
#include <coinfold/money/postgres.h>

#include <exception>
#include <iostream>

using namespace coinfold::money;

// postgres_example <libpq connection string>
int main(int argc, char** argv) {
  PGconn* c = PQconnectdb(argc > 1 ? argv[1] : "");
  if (PQstatus(c) != CONNECTION_OK) return 2;
  postgres::exec(c, "CREATE TEMP TABLE t (amount numeric(12,2))");

  // Amounts go as binary NUMERIC parameters: exact, every place kept.
  postgres::params p;
  p.add(dollars::literal("0.10")).add(dollars::literal("0.20")).add(dollars::literal("1000.05"));
  postgres::exec(c, "INSERT INTO t VALUES ($1), ($2), ($3)", p);

  // A cell reads in either format; the server's SUM() is exact.
  const auto r = postgres::exec(c, "SELECT sum(amount), max(amount) FROM t", postgres::params(),
                                postgres::format::binary);
  // 1000.35 1000.05
  std::cout << postgres::get<dollars>(r.get(), 0, 0) << ' ' << postgres::get<dollars>(r.get(), 0, 1)
            << '\n';

  // What no amount of the type is, is refused by name, never rounded.
  for (const char* value : {"'NaN'::numeric", "1.005"}) {
    const auto v = postgres::exec(c, (std::string("SELECT ") + value).c_str());
    try {
      (void)postgres::get<dollars>(v.get(), 0, 0);
    } catch (const std::exception& e) {
      std::cout << e.what() << '\n';
    }
  }
  PQfinish(c);
}
