// PostgreSQL NUMERIC for the decimal fixed-point types and the rates through libpq: the
// binary wire form both ways, the text form, parameters for PQexecParams
// and the typed read of a result cell in either format.
//
// The binary form is the server's own: four 16-bit big-endian words (the
// count of base-10000 digit groups, the weight of the first group, the sign
// word, the display scale) and the groups, most significant first. A value
// writes with its type's places as the display scale, so 12.30 in dollars is
// the NUMERIC 12.30, never 12.3: writing loses no place.
//
// Reading is exact or a failure. Every failure is data_error with a
// message that begins with the caller's "<file>:<line>" and names the fault:
//   "NUMERIC NaN", "NUMERIC Infinity", "NUMERIC -Infinity"
//       the server holds the special value, which no amount is;
//   "NUMERIC with more places than the type holds"
//       a nonzero digit below the type's step (1.005 into dollars); trailing
//       zeros are no places (1.500 from numeric(12,3) reads as 1.50);
//   "NUMERIC out of the type's range";
//   "malformed NUMERIC: <what>"
//       bytes the server never sends: shorter than the header, a count of
//       groups beyond the buffer, a digit group of 10000 or more, a wrong
//       sign word, a display scale outside 0 .. 16383;
//   "NUMERIC text that is no amount at offset <k>"
//       a text cell of another form;
//   "NULL where an amount was read";
//   "binary cell of type <oid> where a NUMERIC was read".
// A row or column outside the result fails the index check at the caller.
#pragma once

#include <libpq-fe.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <coinfold/money/amount.h>
#include <coinfold/money/chars.h>
#include <coinfold/money/dollars.h>
#include <coinfold/money/rate.h>
#include <coinfold/runtime/io_exceptions.h>

namespace coinfold::money::postgres {

// The type oid of NUMERIC.
inline constexpr Oid numeric_oid = 1700;

// The most groups a count of 64 bits takes (19 digits over at most six
// groups once aligned on the point), and the most bytes of its binary form.
inline constexpr std::size_t numeric_groups_most = 6;
inline constexpr std::size_t numeric_room = 8 + 2 * numeric_groups_most;

// The values that go into a NUMERIC: the fixed-point types, the rates and
// the amounts of a currency (amount<"USD">).
// The display scale of a NUMERIC is 0 .. 16383, and so are the places of a
// type that goes into one; a type of a coarser step has a weight to match.
template <class T>
concept decimal_value =
    money::detail::is_fixed_decimal<T> || money::detail::is_rate<T> || money::detail::is_amount<T>;
template <class T>
concept numeric_amount = decimal_value<T> && T::scale <= 16383 && T::scale >= -16383;

namespace detail {

// The binary form of count * 10^-scale into out; its length.
std::size_t encode_numeric(std::int64_t count, int scale,
                           std::span<char, numeric_room> out) noexcept;

// The count of units of 10^-scale that a binary NUMERIC or its text holds,
// in low .. high, or the failure above naming where.
std::int64_t decode_numeric(std::span<const char> bytes, int scale, std::int64_t low,
                            std::int64_t high, site where);
std::int64_t decode_numeric_text(std::string_view text, int scale, std::int64_t low,
                                 std::int64_t high, site where);

// The same of a result cell, as its format says.
std::int64_t decode_cell(const PGresult* result, int row, int column, int scale, std::int64_t low,
                         std::int64_t high, site where);

// The places an any_amount of cur is read with, its minor units; a currency
// without any fails the range check at where.
int places_of(money::currency cur, site where);
// The text of an any_amount's count at its Scale, into text (room for 48).
std::size_t any_text(any_amount x, char* text) noexcept;

}  // namespace detail

// The binary form of x, as a parameter or a COPY field takes it.
class numeric_bytes {
 public:
  template <numeric_amount T>
  explicit numeric_bytes(T x) noexcept
      : size_(detail::encode_numeric(x.count(), T::scale, std::span<char, numeric_room>(bytes_))) {}
  // An any_amount as its count at its Scale; its currency goes elsewhere.
  explicit numeric_bytes(any_amount x) noexcept
      : size_(detail::encode_numeric(x.count(), x.scale(), std::span<char, numeric_room>(bytes_))) {
  }
  [[nodiscard]] const char* data() const noexcept { return bytes_.data(); }
  [[nodiscard]] int size() const noexcept { return static_cast<int>(size_); }
  [[nodiscard]] std::span<const char> bytes() const noexcept { return {bytes_.data(), size_}; }

 private:
  std::array<char, numeric_room> bytes_{};
  std::size_t size_;
};

// The value of a binary NUMERIC, or the failure above naming the caller.
template <numeric_amount T>
T from_numeric(std::span<const char> bytes, source_place where = source_place::current()) {
  return T::from_count(static_cast<typename T::rep>(
      detail::decode_numeric(bytes, T::scale, T::first, T::last, site::from(where))));
}

// The value of a NUMERIC's text ("12.30", "-0.5", "NaN"), or the failure.
template <numeric_amount T>
T from_numeric_text(std::string_view text, source_place where = source_place::current()) {
  return T::from_count(static_cast<typename T::rep>(
      detail::decode_numeric_text(text, T::scale, T::first, T::last, site::from(where))));
}

// The value of one cell of a result, binary NUMERIC or text, or the failure.
template <numeric_amount T>
T get(const PGresult* result, int row, int column, source_place where = source_place::current()) {
  return T::from_count(static_cast<typename T::rep>(
      detail::decode_cell(result, row, column, T::scale, T::first, T::last, site::from(where))));
}

// The any_amount of currency cur, at its minor units' places, that a cell
// holds: an any_amount goes into a NUMERIC as its count, and its currency
// into a column of its own (its code), which the reader passes here. The
// failures are those of get; a currency without minor units (XAU) fails the
// range check.
any_amount get_any(const PGresult* result, int row, int column, currency cur,
                   source_place where = source_place::current());

// The parameters of one PQexecParams or PQexecPrepared call, in order:
// amounts as binary NUMERIC (add) or as their text (add_text, type left to
// the server), other values as text. The arrays stay valid until the next
// add.
class params {
 public:
  template <numeric_amount T>
  params& add(T x) {
    const numeric_bytes b(x);
    push(b.bytes(), numeric_oid, 1);
    return *this;
  }
  template <numeric_amount T>
  params& add_text(T x) {
    char text[chars_room<T>];
    const auto r = to_chars(text, text + sizeof text, x);
    return add(std::string_view(text, static_cast<std::size_t>(r.ptr - text)));
  }
  params& add(any_amount x);
  params& add_text(any_amount x);
  // Any value in its text form; the server infers its type.
  params& add(std::string_view text);
  params& add(std::int64_t n);
  params& add_null();
  // Drops every parameter, keeping the room.
  void clear() noexcept;

  [[nodiscard]] int size() const noexcept { return static_cast<int>(types_.size()); }
  [[nodiscard]] const Oid* types() const noexcept { return types_.data(); }
  [[nodiscard]] const char* const* values() const;
  [[nodiscard]] const int* lengths() const noexcept { return lengths_.data(); }
  [[nodiscard]] const int* formats() const noexcept { return formats_.data(); }

 private:
  void push(std::span<const char> bytes, Oid type, int format);
  std::vector<char> bytes_;
  std::vector<std::ptrdiff_t> offsets_;  // -1 for a NULL
  std::vector<Oid> types_;
  std::vector<int> lengths_;
  std::vector<int> formats_;
  mutable std::vector<const char*> values_;
};

// A result, cleared when it goes.
struct result_clear {
  void operator()(PGresult* r) const noexcept { PQclear(r); }
};
using result = std::unique_ptr<PGresult, result_clear>;

// The formats a result may come in.
enum class format : int { text = 0, binary = 1 };

// PQexecParams with the parameters given, the result in the format asked.
// A result that is not a success fails with use_error "<file>:<line> " and
// the server's message (cut to the failure's length).
result exec(PGconn* connection, const char* command, const params& parameters,
            format result_format = format::binary, source_place where = source_place::current());
result exec(PGconn* connection, const char* command, format result_format = format::text,
            source_place where = source_place::current());

}  // namespace coinfold::money::postgres
