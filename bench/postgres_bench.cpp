// 100 000 amounts into a PostgreSQL table and back, on a server of the
// benchmark's own (as the tests start one): through binary NUMERIC
// parameters and binary results, through text parameters cast to numeric and
// text results, and through a float8 column with the double's text; the
// three passes interleaved, each its insert (in batches of 1000 rows in one
// transaction) and its select of every row with every value read.
#include <benchmark/benchmark.h>

#include <coinfold/money/postgres.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "tests/postgres/server.h"

namespace {

namespace pg = coinfold::money::postgres;
using coinfold::money::cents64;
using cents12 = coinfold::money::fixed_decimal_64<2, -999'999'999'999, 999'999'999'999, 13, 2>;

// Has to stay a multiple of batch: the insert loops step by batch and read values[first] to
// values[first + batch - 1] with no bounds check. Here that makes 100 inserts per pass.
constexpr int rows = 100'000;
constexpr int batch = 1000;

std::string insert_command(const char* table, const char* cast) {
  std::string s = std::string("INSERT INTO ") + table + " VALUES ";
  // Numbers the placeholders from $1, one single-column row each: with "::numeric" the text runs
  // "($1::numeric),($2::numeric)" and so on to $1000. A statement therefore needs exactly batch
  // parameters bound.
  for (int r = 0; r < batch; ++r) s += (r ? ",($" : "($") + std::to_string(r + 1) + cast + ")";
  return s;
}

void BM_postgres_amounts(benchmark::State& state) {
  auto* server = coinfold::testing::test_server::get();
  if (server == nullptr) {
    state.SkipWithError(coinfold::testing::test_server::why().c_str());
    return;
  }
  const auto c = server->connect();
  pg::exec(c.get(), "CREATE TABLE n (a numeric(12,2))");
  pg::exec(c.get(), "CREATE TABLE f (a float8)");
  std::mt19937_64 random(1);
  std::vector<cents12> values;
  // The fixed seed gives the same amounts on every run. The remainder is cast to signed before the
  // subtraction, so counts run from -1'000'000'000 to 999'999'999, that is -10000000.00 to
  // 9999999.99, which fits numeric(12,2).
  for (int i = 0; i < rows; ++i)
    values.push_back(
        cents12::from_count(static_cast<std::int64_t>(random() % 2'000'000'000) - 1'000'000'000));
  const std::string binary_insert = insert_command("n", "");
  const std::string text_insert = insert_command("n", "::numeric");
  const std::string float_insert = insert_command("f", "::float8");
  pg::params p;
  cents64 seen = cents64::literal("0.00");
  double seen_double = 0;

  auto binary = [&] {
    // Empties what the previous binary or text pass left, as both use table n; otherwise the
    // select would return more than the rows just inserted.
    pg::exec(c.get(), "TRUNCATE n");
    // Without the explicit transaction each of the 100 inserts would commit on its own, and commit
    // cost would weigh on the timing.
    pg::exec(c.get(), "BEGIN");
    for (int first = 0; first < rows; first += batch) {
      // The parameter list is shared by all three passes, so it is emptied before each batch to
      // match the statement's placeholders.
      p.clear();
      for (int i = first; i < first + batch; ++i) p.add(values[i]);
      pg::exec(c.get(), binary_insert.c_str(), p, pg::format::text);
    }
    pg::exec(c.get(), "COMMIT");
    const auto r = pg::exec(c.get(), "SELECT a FROM n", pg::params(), pg::format::binary);
    for (int i = 0; i < rows; ++i) seen += pg::get<cents12>(r.get(), i, 0);
  };
  auto text = [&] {
    pg::exec(c.get(), "TRUNCATE n");
    pg::exec(c.get(), "BEGIN");
    for (int first = 0; first < rows; first += batch) {
      p.clear();
      for (int i = first; i < first + batch; ++i) p.add_text(values[i]);
      pg::exec(c.get(), text_insert.c_str(), p, pg::format::text);
    }
    pg::exec(c.get(), "COMMIT");
    const auto r = pg::exec(c.get(), "SELECT a FROM n", pg::params(), pg::format::text);
    for (int i = 0; i < rows; ++i) seen += pg::get<cents12>(r.get(), i, 0);
  };
  auto float8 = [&] {
    pg::exec(c.get(), "TRUNCATE f");
    pg::exec(c.get(), "BEGIN");
    for (int first = 0; first < rows; first += batch) {
      p.clear();
      for (int i = first; i < first + batch; ++i) {
        char s[32];
        // 17 significant digits are enough for a double to survive the trip through text. A count
        // of -250 becomes -2.5 and is sent as "-2.5".
        std::snprintf(s, sizeof s, "%.17g", static_cast<double>(values[i].count()) / 100);
        p.add(std::string_view(s));
      }
      pg::exec(c.get(), float_insert.c_str(), p, pg::format::text);
    }
    pg::exec(c.get(), "COMMIT");
    const auto r = pg::exec(c.get(), "SELECT a FROM f", pg::params(), pg::format::text);
    for (int i = 0; i < rows; ++i) seen_double += std::strtod(PQgetvalue(r.get(), i, 0), nullptr);
  };
  coinfold::bench::interleaved run(state,
                                   {coinfold::bench::make_contender("binary", binary),
                                    coinfold::bench::make_contender("text", text),
                                    coinfold::bench::make_contender("float8", float8)},
                                   rows);
  run.run();
  run.report();
  // Uses the sums, so the compiler can't drop the reads that feed them.
  benchmark::DoNotOptimize(seen);
  benchmark::DoNotOptimize(seen_double);
  // Lets a repeated run on the same server create both tables again.
  pg::exec(c.get(), "DROP TABLE n");
  pg::exec(c.get(), "DROP TABLE f");
}
BENCHMARK(BM_postgres_amounts)->Iterations(6)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return coinfold::bench::run_benchmarks(argc, argv);
}
