/*
 * Carries decimal counts in and out of SQLite statements, with one body for all the amount types:
 * the callers reduce a value to a 64-bit count and a scale. A read goes through column_count,
 * which chooses by the stored type and either returns a count within the caller's bounds or
 * raises. A bind raises use_error on a result other than SQLITE_OK. The caller's source place
 * travels down to the failure messages.
 */
#include <coinfold/money/sqlite.h>

#include <limits>
#include <string_view>
#include <system_error>

#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/io_exceptions.h>

namespace coinfold::money::sqlite::detail {

namespace {

[[noreturn]] void fail(runtime::exception_data& id, site where, std::string_view what) {
  runtime::message_text m;
  m.append(where.file).append(":").append(where.line).append(" ").append(what);
  runtime::raise_exception_always(&id, m.view());
}

// The message of the code itself: a refused bind does not always set the
// connection's message.
void check_bind(int rc, site where) {
  if (rc != SQLITE_OK) fail(runtime::use_error, where, sqlite3_errstr(rc));
}

}  // namespace

std::int64_t column_count(sqlite3_stmt* statement, int column, int scale, std::int64_t low,
                          std::int64_t high, site where) {
  // sqlite3_data_count is 0 when the statement has no current row, so this also stops a read
  // before the first step or after the last row.
  if (statement == nullptr || column < 0 || column >= sqlite3_data_count(statement))
    runtime::rcheck_05(where.file, where.line);
  // The stored type decides the fetch, so no REAL is ever converted: asked for an integer, SQLite
  // would cut 12.5 to 12.
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: {
      const sqlite3_int64 count = sqlite3_column_int64(statement, column);
      if (count < low || count > high)
        fail(runtime::data_error, where, "SQLite INTEGER out of the type's range");
      return count;
    }
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      // Asked after sqlite3_column_text, so that the length is that of the UTF-8 text just
      // fetched.
      const int length = sqlite3_column_bytes(statement, column);
      std::int64_t count = 0;
      const std::from_chars_result r =
          money::detail::strict_count(text, text + length, scale, low, high, count);
      if (r.ec == std::errc{}) return count;
      if (r.ec == std::errc::result_out_of_range)
        fail(runtime::data_error, where, "SQLite TEXT out of the type's range");
      runtime::message_text m;
      m.append(where.file)
          .append(":")
          .append(where.line)
          .append(" SQLite TEXT that is no amount at offset ")
          .append(static_cast<long long>(r.ptr - text));
      runtime::raise_exception_always(&runtime::data_error, m.view());
    }
    case SQLITE_FLOAT:
      fail(runtime::data_error, where, "SQLite REAL where an amount was read");
    case SQLITE_BLOB:
      fail(runtime::data_error, where, "SQLite BLOB where an amount was read");
    default:
      fail(runtime::data_error, where, "NULL where an amount was read");
  }
}

void bind_count(sqlite3_stmt* statement, int index, std::int64_t count, site where) {
  check_bind(sqlite3_bind_int64(statement, index, count), where);
}

void bind_text(sqlite3_stmt* statement, int index, const char* text, int length, site where) {
  // SQLITE_TRANSIENT makes SQLite copy the text before returning; the callers pass a local array
  // that is gone by the time the statement is stepped.
  check_bind(sqlite3_bind_text(statement, index, text, length, SQLITE_TRANSIENT), where);
}

}  // namespace coinfold::money::sqlite::detail

namespace coinfold::money::sqlite {

// The scale is not stored, so column_any restores the value only if x.scale() equals the
// currency's minor units: 1234 is 12.34 at scale 2 but 1.234 at scale 3.
void bind_units(sqlite3_stmt* statement, int index, any_amount x, source_place where) {
  detail::bind_count(statement, index, x.count(), site::from(where));
}

void bind_text(sqlite3_stmt* statement, int index, any_amount x, source_place where) {
  char text[48];
  const int n = money::detail::write_image(x.count(), x.scale(), 0, x.scale(), 0, text);
  detail::bind_text(statement, index, text, n, site::from(where));
}

any_amount column_any(sqlite3_stmt* statement, int column, currency cur, source_place where) {
  const site at = site::from(where);
  const int places = cur.minor_units();
  if (places < 0) runtime::rcheck_12(at.file, at.line);
  // With the full 64-bit range as bounds, the INTEGER range test refuses nothing here.
  const std::int64_t count =
      detail::column_count(statement, column, places, std::numeric_limits<std::int64_t>::min(),
                           std::numeric_limits<std::int64_t>::max(), at);
  return any_amount::from_count(count, places, cur, where);
}

}  // namespace coinfold::money::sqlite
