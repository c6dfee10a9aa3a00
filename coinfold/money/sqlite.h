// SQLite for the decimal fixed-point types and the rates: an amount binds as the INTEGER
// count of its units (the exact convention for money in SQLite, whose SUM()
// of integers is exact and fails on overflow) or as its TEXT, and reads
// back from either. A REAL is refused, never converted.
//
// Reading is exact or a failure. Every failure is data_error with a
// message that begins with the caller's "<file>:<line>" and names the fault:
//   "SQLite REAL where an amount was read"
//   "SQLite BLOB where an amount was read"
//   "NULL where an amount was read"
//   "SQLite INTEGER out of the type's range"
//   "SQLite TEXT out of the type's range"
//   "SQLite TEXT that is no amount at offset <k>"
//       the text is not an amount under from_chars' strict rule (a place
//       too many among them).
// A bind the library refuses fails with use_error "<file>:<line> " and
// SQLite's message.
#pragma once

#include <sqlite3.h>

#include <cstdint>

#include <coinfold/money/amount.h>
#include <coinfold/money/chars.h>
#include <coinfold/money/dollars.h>
#include <coinfold/money/rate.h>
#include <coinfold/runtime/io_exceptions.h>

namespace coinfold::money::sqlite {

// The fixed-point types, the rates and the amounts of a currency.
template <class T>
concept amount =
    money::detail::is_fixed_decimal<T> || money::detail::is_rate<T> || money::detail::is_amount<T>;

namespace detail {

std::int64_t column_count(sqlite3_stmt* statement, int column, int scale, std::int64_t low,
                          std::int64_t high, site where);
void bind_count(sqlite3_stmt* statement, int index, std::int64_t count, site where);
void bind_text(sqlite3_stmt* statement, int index, const char* text, int length, site where);

}  // namespace detail

// Binds x to the parameter of index (from 1) as the INTEGER count of its
// units: 12.34 in dollars is 1234.
template <amount T>
void bind_units(sqlite3_stmt* statement, int index, T x,
                source_place where = source_place::current()) {
  detail::bind_count(statement, index, x.count(), site::from(where));
}

// Binds x as its text, as to_chars writes it: "12.34".
template <amount T>
void bind_text(sqlite3_stmt* statement, int index, T x,
               source_place where = source_place::current()) {
  char text[chars_room<T>];
  const auto r = to_chars(text, text + sizeof text, x);
  detail::bind_text(statement, index, text, static_cast<int>(r.ptr - text), site::from(where));
}

// The value of a column of the current row: an INTEGER is a count of units,
// a TEXT an amount's text; anything else is the failure above.
template <amount T>
T column(sqlite3_stmt* statement, int column, source_place where = source_place::current()) {
  return T::from_count(static_cast<typename T::rep>(
      detail::column_count(statement, column, T::scale, T::first, T::last, site::from(where))));
}

// An any_amount binds as its count at its Scale, or as its text; its
// currency goes into a column of its own (its code). column_any reads one
// back in the currency given, at that currency's minor units, with the
// failures of column; a currency without minor units (XAU) fails the range
// check.
void bind_units(sqlite3_stmt* statement, int index, any_amount x,
                source_place where = source_place::current());
void bind_text(sqlite3_stmt* statement, int index, any_amount x,
               source_place where = source_place::current());
any_amount column_any(sqlite3_stmt* statement, int column, currency cur,
                      source_place where = source_place::current());

}  // namespace coinfold::money::sqlite
