// <coinfold/money/postgres.h> against a real PostgreSQL server that the test
// starts itself (tests/postgres/server.h): 100 000 amounts weighted to the
// edges through binary parameters into numeric(12,2), numeric(20,4) and
// plain numeric columns, read back in binary and in text, the server's SUM()
// against coinfold's, and the failures from values the server holds.
// Needs libpq and a PostgreSQL server's binaries; without the binaries every
// case skips and says so.
#include <gtest/gtest.h>

#include <coinfold/money/postgres.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/postgres/server.h"
#include "tests/support/failure.h"

namespace {

namespace rt = coinfold::runtime;
namespace pg = coinfold::money::postgres;
using coinfold::money::cents64;
using coinfold::money::dollars;
using coinfold::money::fixed_decimal_64;
using coinfold::money::source_place;

// A 128-bit count, the model of a sum.
__extension__ typedef __int128 wide;  // NOLINT(modernize-use-using)

// The ranges built on this run from -top64 to top64 and leave out the lowest 64-bit value, whose
// negation would overflow.
constexpr std::int64_t top64 = std::numeric_limits<std::int64_t>::max();
// What numeric(12,2) holds, what numeric(20,4) holds of amounts whose sum
// of 100 000 fits 64 bits, and the scale-4 type their sum is kept in.
using cents12 = fixed_decimal_64<2, -999'999'999'999, 999'999'999'999, 13, 2>;
using units4 = fixed_decimal_64<4, -92'233'720'368'547, 92'233'720'368'547, 11, 4>;
using units4_wide = fixed_decimal_64<4, -top64, top64, 16, 4>;

// Indices 0 to 6 return the fixed edges; from 7 on, i % 4 picks the kind of value: 0 uniform over
// the range, 1 few digits, 2 around a power of ten, 3 near an end. T's range must hold zero and
// both its neighbours, and the result is meant to stay inside first to last in each branch.
template <class T>
T edge_value(std::mt19937_64& random, int i) {
  using R = typename T::rep;
  static const R edges[] = {T::first, T::last, 0, 1, -1, T::first + 1, T::last - 1};
  if (i < 7) return T::from_count(edges[i]);
  // Drawn before the switch, so cases 2 and 3 use up this draw too although they replace c; moving
  // it would change the amounts that the seed gives.
  std::int64_t c = std::uniform_int_distribution<std::int64_t>(T::first, T::last)(random);
  switch (i % 4) {
    case 1: {  // few digits
      // With d = 3, m is 1000 and the remainder lies in -999 to 999, at most 9.99 for a two-place
      // type; % keeps the sign of c. With d = 0, m is 1 and c becomes 0. The test against last /
      // 10 stops m before it could pass T::last: for cents12 it ends at 10^11 at the latest.
      std::int64_t m = 1;
      for (int d = static_cast<int>(random() % 19); d > 0 && m <= T::last / 10; --d) m *= 10;
      c %= m;
      break;
    }
    case 2: {  // a power of ten and its neighbours
      std::int64_t m = 1;
      for (int d = static_cast<int>(random() % 19); d > 0 && m <= T::last / 10; --d) m *= 10;
      // Gives m - 1, m or m + 1 with either sign, for example 999, 1000 or 1001: the places where
      // the number of digits changes.
      c = (random() % 2 ? -1 : 1) * (m + static_cast<std::int64_t>(random() % 3) - 1);
      break;
    }
    case 3:  // near an end
      c = random() % 2 ? T::last - static_cast<std::int64_t>(random() % 1000)
                       : T::first + static_cast<std::int64_t>(random() % 1000);
      break;
    default:
      break;
  }
  return T::from_count(c);
}

// to_chars is found through its argument's namespace. Its ptr marks the end of the text, so the
// string is built from two pointers and needs no terminating zero.
template <class T>
std::string text(T x) {
  char s[coinfold::money::chars_room<T>];
  return std::string(s, to_chars(s, s + sizeof s, x).ptr);
}

// The decimal text of a 128-bit count of hundredths: the model of a sum.
std::string hundredths_text(wide v) {
  const bool minus = v < 0;
  // Negating in the unsigned type is defined for the lowest 128-bit value too, where negating v
  // itself would overflow.
  __extension__ unsigned __int128 m = minus ? -static_cast<unsigned __int128>(v) : v;
  std::string digits;
  // Runs at least once, so zero yields a digit. A count of -5 gives "5", is padded to "005", gets
  // its point before the last two digits as "0.05" and ends as "-0.05".
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
    m /= 10;
  } while (m != 0);
  while (digits.size() < 3) digits.insert(digits.begin(), '0');
  digits.insert(digits.end() - 2, '.');
  return (minus ? "-" : "") + digits;
}

// Must stay a multiple of the batch size, since the INSERT has a fixed number of rows. The bound
// of units4 depends on it as well: 92'233'720'368'547 times 100'000 is 9'223'372'036'854'700'000,
// just under top64, so more rows would need a narrower type.
constexpr int rows = 100'000;

TEST(PostgresServer, HundredThousandAmountsRoundTripInBothFormatsAndSumExactly) {
  COINFOLD_NEED_SERVER(server);
  // The temporary table belongs to this connection: other tests cannot see it, and it goes when
  // the connection closes.
  const auto c = server->connect();
  ASSERT_EQ(PQstatus(c.get()), CONNECTION_OK);
  pg::exec(c.get(), "CREATE TEMP TABLE t (id int, a numeric(12,2), b numeric(20,4), c numeric)");

  // The fixed seed makes a failing row reproducible with the same build; the standard leaves the
  // algorithm of uniform_int_distribution open, so another library may draw other amounts.
  std::mt19937_64 random(20260101);
  std::vector<cents12> as;
  std::vector<units4> bs;
  std::vector<cents64> cs;
  for (int i = 0; i < rows; ++i) {
    as.push_back(edge_value<cents12>(random, i));
    bs.push_back(edge_value<units4>(random, i));
    cs.push_back(edge_value<cents64>(random, i));
  }

  // Batches of 1000 rows in one transaction.
  pg::exec(c.get(), "BEGIN");
  // Four parameters a row make 4000 per statement; the protocol counts parameters in 16 bits, so a
  // batch above 16'383 rows would not fit.
  constexpr int batch = 1000;
  std::string insert = "INSERT INTO t VALUES ";
  // Row 0 becomes ($1::int,$2,$3,$4) and row 1 ,($5::int,$6,$7,$8). The order must match the add
  // calls below.
  for (int r = 0; r < batch; ++r) {
    const int k = 4 * r;
    insert += (r ? ",($" : "($") + std::to_string(k + 1) + "::int,$" + std::to_string(k + 2) +
              ",$" + std::to_string(k + 3) + ",$" + std::to_string(k + 4) + ")";
  }
  pg::params p;
  for (int first = 0; first < rows; first += batch) {
    // Without this the second batch would bring 8000 parameters to a statement with 4000
    // placeholders.
    p.clear();
    for (int i = first; i < first + batch; ++i)
      p.add(std::int64_t{i}).add(as[i]).add(bs[i]).add(cs[i]);
    pg::exec(c.get(), insert.c_str(), p, pg::format::text);
  }
  pg::exec(c.get(), "COMMIT");

  // ORDER BY makes result row i the amount at index i of the vectors; without it the server may
  // return rows in any order.
  const char* select = "SELECT id, a, b, c, a::text, b::text, c::text FROM t ORDER BY id";
  const pg::result binary = pg::exec(c.get(), select, pg::params(), pg::format::binary);
  const pg::result textual = pg::exec(c.get(), select, pg::params(), pg::format::text);
  ASSERT_EQ(PQntuples(binary.get()), rows);
  ASSERT_EQ(PQntuples(textual.get()), rows);
  for (int i = 0; i < rows; ++i) {
    ASSERT_EQ(pg::get<cents12>(binary.get(), i, 1), as[i]) << i;
    ASSERT_EQ(pg::get<units4>(binary.get(), i, 2), bs[i]) << i;
    ASSERT_EQ(pg::get<cents64>(binary.get(), i, 3), cs[i]) << i;
    ASSERT_EQ(pg::get<cents12>(textual.get(), i, 1), as[i]) << i;
    ASSERT_EQ(pg::get<units4>(textual.get(), i, 2), bs[i]) << i;
    ASSERT_EQ(pg::get<cents64>(textual.get(), i, 3), cs[i]) << i;
    // The server's own text of what the bytes said: every place kept.
    ASSERT_EQ(PQgetvalue(textual.get(), i, 4), text(as[i]));
    ASSERT_EQ(PQgetvalue(textual.get(), i, 5), text(bs[i]));
    ASSERT_EQ(PQgetvalue(textual.get(), i, 6), text(cs[i]));
  }

  // coinfold's sums, checked on every store, against the server's.
  cents64 sum_a = cents64::literal("0.00");
  // Kept at scale 4 with the full 64-bit range, because the total of column b can come close to
  // top64.
  units4_wide sum_b = units4_wide::literal("0.0000");
  // One value of cs can already lie near an end of 64 bits, so their total needs the wider model.
  wide sum_c = 0;
  for (int i = 0; i < rows; ++i) {
    sum_a += as[i];
    sum_b += bs[i];
    sum_c += cs[i].count();
  }
  const pg::result sums =
      pg::exec(c.get(), "SELECT sum(a), sum(b), sum(c), sum(c)::text FROM t", pg::params());
  EXPECT_EQ(pg::get<cents64>(sums.get(), 0, 0), sum_a);
  EXPECT_EQ(pg::get<units4_wide>(sums.get(), 0, 1), sum_b);
  // Column 3 is cast to text by the server, so it is compared as a string and can be checked even
  // when the sum is too large for cents64.
  EXPECT_EQ(PQgetvalue(sums.get(), 0, 3), hundredths_text(sum_c));
  // The sum of plain numeric lies past cents64 unless its values cancel:
  // then the read is refused as such, never wrapped.
  if (sum_c > top64 || sum_c < -top64) {
    // The place is taken once and handed to the read, so the expected message can name its line
    // wherever the macro below stands. The message also holds this file's name, so renaming the
    // file changes the expected text.
    const auto here = source_place::current();
    EXPECT_FAILURE((void)pg::get<cents64>(sums.get(), 0, 2, here), &rt::data_error,
                   "postgres_server_test.cpp:" + std::to_string(here.line()) +
                       " NUMERIC out of the type's range");
  } else {
    EXPECT_EQ(pg::get<cents64>(sums.get(), 0, 2).count(), static_cast<std::int64_t>(sum_c));
  }
}

TEST(PostgresServer, ValuesTheServerHoldsThatNoAmountIsAreNamed) {
  COINFOLD_NEED_SERVER(server);
  const auto c = server->connect();
  ASSERT_EQ(PQstatus(c.get()), CONNECTION_OK);
  struct row {
    const char* sql;
    const char* what;  // "" : reads as want
    std::int32_t want;
  };
  // The rows pin both ends of dollars: 100000 reads as 10'000'000 cents and 100000.01 is refused,
  // zero reads and -0.01 is refused. Surplus places matter only when they are not zero: 1.500
  // reads as 150, 1.005 is refused.
  const row rows_[] = {
      {"'NaN'::numeric", "NUMERIC NaN", 0},
      {"'Infinity'::numeric", "NUMERIC Infinity", 0},
      {"'-Infinity'::numeric", "NUMERIC -Infinity", 0},
      {"1.005::numeric(12,3)", "NUMERIC with more places than the type holds", 0},
      {"0.001::numeric", "NUMERIC with more places than the type holds", 0},
      {"100000.01::numeric(12,2)", "NUMERIC out of the type's range", 0},
      {"1e30::numeric", "NUMERIC out of the type's range", 0},
      {"-0.01::numeric", "NUMERIC out of the type's range", 0},
      {"NULL::numeric", "NULL where an amount was read", 0},
      {"1.500::numeric(12,3)", "", 150},
      {"100000::numeric", "", 10'000'000},
      {"-0.000::numeric", "", 0},
  };
  // Both formats must give the same count or the same message for a value.
  for (const auto f : {pg::format::binary, pg::format::text}) {
    for (const row& r : rows_) {
      SCOPED_TRACE(std::string(r.sql) + (f == pg::format::binary ? " binary" : " text"));
      const pg::result res =
          pg::exec(c.get(), (std::string("SELECT ") + r.sql).c_str(), pg::params(), f);
      const auto here = source_place::current();
      if (*r.what == '\0') {
        EXPECT_EQ(pg::get<dollars>(res.get(), 0, 0, here).count(), r.want);
        continue;
      }
      EXPECT_FAILURE((void)pg::get<dollars>(res.get(), 0, 0, here), &rt::data_error,
                     "postgres_server_test.cpp:" + std::to_string(here.line()) + " " + r.what);
    }
  }
  // A binary cell of another type; its text reads.
  const pg::result i4 = pg::exec(c.get(), "SELECT 12::int4", pg::params(), pg::format::binary);
  // 23 is the type number PostgreSQL gives int4. The binary bytes of an integer are not laid out
  // as a NUMERIC, while the text "12" reads as an amount.
  auto here = source_place::current();
  EXPECT_FAILURE((void)pg::get<dollars>(i4.get(), 0, 0, here), &rt::data_error,
                 "postgres_server_test.cpp:" + std::to_string(here.line()) +
                     " binary cell of type 23 where a NUMERIC was read");
  const pg::result t4 = pg::exec(c.get(), "SELECT 12::int4", pg::params(), pg::format::text);
  EXPECT_EQ(pg::get<dollars>(t4.get(), 0, 0), dollars::literal("12.00"));
  // Row 1 of a one-row result: a wrong index is the caller's error, hence constraint_error and not
  // data_error. The place is taken anew because the expected line moves with it.
  here = source_place::current();
  EXPECT_FAILURE((void)pg::get<dollars>(t4.get(), 1, 0, here), &rt::constraint_error,
                 "postgres_server_test.cpp:" + std::to_string(here.line()) + " index check failed");
  // A command the server refuses is use_error with the server's message.
  here = source_place::current();
  EXPECT_FAILURE(
      (void)pg::exec(c.get(), "SELECT 1/0", pg::format::text, here), &rt::use_error,
      "postgres_server_test.cpp:" + std::to_string(here.line()) + " ERROR:  division by zero");
}

TEST(PostgresServer, BinaryParametersOfEveryScaleKeepTheirPlaces) {
  COINFOLD_NEED_SERVER(server);
  const auto c = server->connect();
  ASSERT_EQ(PQstatus(c.get()), CONNECTION_OK);
  using hundreds = fixed_decimal_64<-2, -top64, top64, 22, 1>;
  using fine18 = fixed_decimal_64<18, -top64, top64, 2, 18>;
  pg::params p;
  // The value is the count shifted by the scale: -123 at scale -2 is -12300, and top64 at scale 18
  // is 9.223372036854775807.
  p.add(dollars::literal("12.30"))
      .add(hundreds::from_count(-123))
      .add(fine18::from_count(top64))
      .add(fine18::from_count(-1))
      .add(cents64::from_count(-top64))
      .add(coinfold::money::rate<5>::literal("0.08875"));
  // The server's text shows the places it received: 12.30 keeps its last zero. A parameter sent
  // without a type would be taken as text under this cast, so the digits also show that the
  // amounts arrive as numeric.
  const pg::result r =
      pg::exec(c.get(), "SELECT $1::text, $2::text, $3::text, $4::text, $5::text, $6::text", p,
               pg::format::text);
  EXPECT_STREQ(PQgetvalue(r.get(), 0, 0), "12.30");
  EXPECT_STREQ(PQgetvalue(r.get(), 0, 1), "-12300");
  EXPECT_STREQ(PQgetvalue(r.get(), 0, 2), "9.223372036854775807");
  EXPECT_STREQ(PQgetvalue(r.get(), 0, 3), "-0.000000000000000001");
  EXPECT_STREQ(PQgetvalue(r.get(), 0, 4), "-92233720368547758.07");
  EXPECT_STREQ(PQgetvalue(r.get(), 0, 5), "0.08875");
  // Back through the server's own binary form.
  const pg::result b = pg::exec(c.get(), "SELECT $1, $2, $3, $4, $5, $6", p, pg::format::binary);
  EXPECT_EQ(pg::get<dollars>(b.get(), 0, 0), dollars::literal("12.30"));
  EXPECT_EQ(pg::get<hundreds>(b.get(), 0, 1), hundreds::from_count(-123));
  EXPECT_EQ(pg::get<fine18>(b.get(), 0, 2), fine18::from_count(top64));
  EXPECT_EQ(pg::get<fine18>(b.get(), 0, 3), fine18::from_count(-1));
  EXPECT_EQ(pg::get<cents64>(b.get(), 0, 4), cents64::from_count(-top64));
  EXPECT_EQ(pg::get<coinfold::money::rate<5>>(b.get(), 0, 5),
            coinfold::money::rate<5>::literal("0.08875"));
  // Amounts of a currency, known at compile time and at run time.
  using coinfold::money::amount;
  using coinfold::money::any_amount;
  using coinfold::money::currency;
  pg::params q;
  q.add(amount<"EUR">::literal("-19.95"))
      .add(any_amount::from_count(1500, 0, currency::of<"JPY">()))
      .add(std::string_view("JPY"));
  const pg::result m = pg::exec(c.get(), "SELECT $1, $2, $3", q);
  const pg::result mt = pg::exec(c.get(), "SELECT $1, $2, $3", q, pg::format::text);
  EXPECT_EQ(pg::get<amount<"EUR">>(m.get(), 0, 0), amount<"EUR">::literal("-19.95"));
  // The currency code travels beside the amount as text and is looked up again here, as a NUMERIC
  // cell carries no currency of its own. The assertion guards the dereferences of code below.
  const auto code = currency::find(PQgetvalue(mt.get(), 0, 2));
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(pg::get_any(m.get(), 0, 1, *code),
            any_amount::from_count(1500, 0, currency::of<"JPY">()));
  EXPECT_EQ(pg::get<amount<"JPY">>(m.get(), 0, 1), amount<"JPY">::from_count(1500));
  EXPECT_EQ(pg::get_any(mt.get(), 0, 0, currency::of<"EUR">()),
            any_amount::from_count(-1995, 2, currency::of<"EUR">()));
  // Yen have no cents.
  auto at = source_place::current();
  // The cell holds -19.95, which reads as euros above.
  EXPECT_FAILURE((void)pg::get_any(m.get(), 0, 0, currency::of<"JPY">(), at), &rt::data_error,
                 "postgres_server_test.cpp:" + std::to_string(at.line()) +
                     " NUMERIC with more places than the type holds");
  at = source_place::current();
  // The same cell reads as yen above, so it is the currency that is refused here, and with
  // constraint_error rather than data_error.
  EXPECT_FAILURE((void)pg::get_any(m.get(), 0, 1, *currency::find("XAU"), at),
                 &rt::constraint_error,
                 "postgres_server_test.cpp:" + std::to_string(at.line()) + " range check failed");
  // A rate of fewer places refuses the place it lacks.
  const auto here = source_place::current();
  // 0.08875 needs its fifth place; the same cell reads whole as rate<5> above.
  EXPECT_FAILURE((void)pg::get<coinfold::money::rate<4>>(b.get(), 0, 5, here), &rt::data_error,
                 "postgres_server_test.cpp:" + std::to_string(here.line()) +
                     " NUMERIC with more places than the type holds");
}

}  // namespace
