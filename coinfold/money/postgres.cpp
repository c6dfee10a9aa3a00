/*
 * Moves amounts between 64-bit counts of 10^-scale units and PostgreSQL's NUMERIC, and runs
 * commands through libpq with such amounts as parameters. On the way in, decode_cell checks the
 * cell's place, null flag, format and type, then hands its bytes to the text or the binary
 * decoder, which gives a count within low .. high or raises; a value that does not fit the scale
 * is refused, not rounded. On the way out, params gathers the values in one byte buffer with
 * parallel arrays beside it, and exec passes those arrays to the server and turns a failed status
 * into an exception that names the caller's place.
 */
#include <coinfold/money/postgres.h>

#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>

#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/io_exceptions.h>

namespace coinfold::money::postgres {

namespace {

using money::detail::wide;

// The sign words of the binary form.
constexpr unsigned sign_positive = 0x0000;
constexpr unsigned sign_negative = 0x4000;
// This word and the two below carry no count. decode_numeric accepts them as well formed, then
// refuses each by its name.
constexpr unsigned sign_nan = 0xC000;
constexpr unsigned sign_infinity = 0xD000;
constexpr unsigned sign_minus_infinity = 0xF000;
// The display scale takes the low 14 bits.
constexpr unsigned dscale_most = 0x3FFF;

// Indexed by a digit's offset inside its group of four, 0 .. 3, by the encoder and the decoder
// alike.
constexpr std::int64_t powers[] = {1, 10, 100, 1000, 10000};

// data_error "<file>:<line> <what>".
[[noreturn]] void refuse(site where, std::string_view what, std::string_view detail = {}) {
  runtime::message_text m;
  m.append(where.file).append(":").append(where.line).append(" ").append(what).append(detail);
  runtime::raise_exception_always(&runtime::data_error, m.view());
}

[[noreturn]] void malformed(site where, std::string_view what) {
  refuse(where, "malformed NUMERIC: ", what);
}

[[noreturn]] void too_many_places(site where) {
  refuse(where, "NUMERIC with more places than the type holds");
}

[[noreturn]] void out_of_range(site where) {
  refuse(where, "NUMERIC out of the type's range");
}

unsigned word(const char* p) noexcept {
  // The bytes come high first. Each goes through unsigned char, since a plain char may be signed
  // and 0xC0 would then spread its sign over the upper bits.
  return static_cast<unsigned>(static_cast<unsigned char>(p[0])) << 8 |
         static_cast<unsigned char>(p[1]);
}

void put_word(char* p, unsigned w) noexcept {
  p[0] = static_cast<char>((w >> 8) & 0xFF);
  p[1] = static_cast<char>(w & 0xFF);
}

// floor(a / b) for b > 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) noexcept {
  // Division truncates toward zero, so a negative quotient with a remainder is one too high: -2 /
  // 4 gives 0, 0 * 4 > -2, and the result is -1.
  const std::int64_t q = a / b;
  return q * b > a ? q - 1 : q;
}

}  // namespace

namespace detail {

// The groups are aligned on the point: the least digit of the count has the
// place 10^-scale, which lies in the group of index floor(-scale / 4) (the
// group of index k holding 10^4k .. 10^(4k+3)); the count times 10^r, r the
// place's offset in its group, is a whole number of groups from there.
std::size_t encode_numeric(std::int64_t count, int scale,
                           std::span<char, numeric_room> out) noexcept {
  // A negative scale (counts of tens, thousands) shows no places; the zeros it stands for come
  // from the groups and the weight.
  const unsigned dscale = scale > 0 ? static_cast<unsigned>(scale) : 0;
  // Unsigned, so that the least int64, whose magnitude 2^63 no int64 holds, encodes like any other
  // count.
  const std::uint64_t magnitude = money::detail::magnitude(count);
  unsigned groups[numeric_groups_most];
  int n = 0;
  std::int64_t low = floor_div(-static_cast<std::int64_t>(scale), 4);
  if (magnitude != 0) {
    // With scale 2, low is -1 and r is 2: the count 1995 (19.95) becomes 199500, which splits into
    // 9500 and then 19, least group first. The product can reach 2^63 * 1000, hence the wider
    // type.
    const std::int64_t r = -static_cast<std::int64_t>(scale) - 4 * low;
    money::detail::wide_unsigned v = magnitude;
    v *= static_cast<unsigned>(powers[r]);
    for (; v != 0; v /= 10000) groups[n++] = static_cast<unsigned>(v % 10000);
  }
  // The server keeps no zero group at either end.
  int first = 0;
  while (first < n && groups[first] == 0) ++first;
  // Each zero group dropped at the low end moves the least group up by one. The count 300000 at
  // scale 2 splits into 0 and 3000; the 0 goes, low rises from -1 to 0, and one group of weight 0
  // is left.
  low += first;
  const int ndigits = n - first;
  // The weight is the index of the highest group. Zero has no groups and takes weight 0, so its
  // form is the bare header of 8 bytes.
  const std::int64_t weight = ndigits == 0 ? 0 : low + ndigits - 1;
  char* p = out.data();
  put_word(p, static_cast<unsigned>(ndigits));
  // A negative weight goes out in two's complement, -1 as 0xFFFF, and decode_numeric takes it back
  // through int16_t.
  put_word(p + 2, static_cast<unsigned>(static_cast<std::uint16_t>(weight)));
  put_word(p + 4, count < 0 ? sign_negative : sign_positive);
  put_word(p + 6, dscale);
  // The groups were collected least first, but the binary form wants the highest first.
  for (int i = 0; i < ndigits; ++i) put_word(p + 8 + 2 * i, groups[n - 1 - i]);
  return 8 + 2 * static_cast<std::size_t>(ndigits);
}

std::int64_t decode_numeric(std::span<const char> bytes, int scale, std::int64_t low,
                            std::int64_t high, site where) {
  // This test must come before the header is read, and the exact size test after it before any
  // group is read.
  if (bytes.size() < 8) malformed(where, "shorter than its header");
  const char* p = bytes.data();
  const unsigned ndigits = word(p);
  const auto weight = static_cast<std::int16_t>(word(p + 2));
  const unsigned sign = word(p + 4);
  const unsigned dscale = word(p + 6);
  // ndigits is read as the server writes it, unsigned; a count the bytes do
  // not hold is refused whatever its top bit.
  if (bytes.size() != 8 + 2 * static_cast<std::size_t>(ndigits))
    malformed(where, "a count of groups beyond the buffer");
  if (sign != sign_positive && sign != sign_negative && sign != sign_nan && sign != sign_infinity &&
      sign != sign_minus_infinity)
    malformed(where, "a wrong sign word");
  // The display scale is checked for its range and then plays no part: whether the places fit is
  // judged from the digits, so 19.9500 still reads at scale 2.
  if (dscale > dscale_most) malformed(where, "a display scale outside 0 .. 16383");
  for (unsigned i = 0; i < ndigits; ++i)
    if (word(p + 8 + 2 * i) >= 10000) malformed(where, "a digit group of 10000 or more");
  if (sign == sign_nan) refuse(where, "NUMERIC NaN");
  if (sign == sign_infinity) refuse(where, "NUMERIC Infinity");
  if (sign == sign_minus_infinity) refuse(where, "NUMERIC -Infinity");

  // Group i stands for digit * 10^e units, e = 4 * (weight - i) + scale.
  // Exactness first: below the unit, a group must end in zeros.
  for (unsigned i = 0; i < ndigits; ++i) {
    // For 19.95 at scale 2 the groups 19 and 9500 have e = 2 and e = -2; 9500 is a multiple of 100
    // and passes, while 9550 would leave 50 and be refused. The test e <= -4 comes first, as it
    // keeps the index into powers within 1 .. 3.
    const std::int64_t e = 4 * (static_cast<std::int64_t>(weight) - i) + scale;
    const std::int64_t digit = word(p + 8 + 2 * i);
    if (e < 0 && digit != 0 && (e <= -4 || digit % powers[-e] != 0)) too_many_places(where);
  }
  // Then the magnitude, which no count passes at 10^19.
  wide magnitude = 0;
  // 2^63, the magnitude of the least int64. The sign is applied later, so a positive value of just
  // this magnitude is left for the test against high.
  constexpr wide limit = static_cast<wide>(1) << 63;
  for (unsigned i = 0; i < ndigits; ++i) {
    const std::int64_t e = 4 * (static_cast<std::int64_t>(weight) - i) + scale;
    const std::int64_t digit = word(p + 8 + 2 * i);
    // A zero group adds nothing, however large its weight, and must not reach the range test
    // below.
    if (digit == 0) continue;
    if (e >= 19) out_of_range(where);
    // The division is exact, as the pass above refused any remainder. 19.95 at scale 2 adds 19 *
    // 100 and 9500 / 100, which makes 1995.
    magnitude +=
        e >= 0 ? digit * money::detail::power_of_ten(static_cast<int>(e)) : digit / powers[-e];
    if (magnitude > limit) out_of_range(where);
  }
  const wide value = sign == sign_negative ? -magnitude : magnitude;
  if (value < low || value > high) out_of_range(where);
  return static_cast<std::int64_t>(value);
}

// The text is the server's: "NaN", "Infinity", "-Infinity" or a plain
// decimal. Zeros at the end of the places are no places: they are dropped,
// and the point with them when no place is left, before the strict scan.
std::int64_t decode_numeric_text(std::string_view text, int scale, std::int64_t low,
                                 std::int64_t high, site where) {
  if (text == "NaN") refuse(where, "NUMERIC NaN");
  if (text == "Infinity") refuse(where, "NUMERIC Infinity");
  if (text == "-Infinity") refuse(where, "NUMERIC -Infinity");
  std::string_view kept = text;
  if (const std::size_t point = kept.find('.'); point != std::string_view::npos) {
    std::size_t end = kept.size();
    while (end > point + 1 && kept[end - 1] == '0') --end;
    // "3.00" becomes "3", but the point goes only if zeros were cut after it and something stands
    // before it: "5." and ".00" keep theirs, and the strict scan judges them.
    if (end == point + 1 && point > 0 && end < kept.size()) end = point;
    kept = kept.substr(0, end);
  }
  std::int64_t count = 0;
  // What is kept is a prefix of the text, so an offset from first is also the offset in the
  // server's text.
  const char* first = kept.data();
  const char* last = first + kept.size();
  const std::from_chars_result r =
      money::detail::strict_count(first, last, scale, low, high, count);
  if (r.ec == std::errc{}) return count;
  if (r.ec == std::errc::result_out_of_range) out_of_range(where);
  // The strict scan refuses a digit only as a place the type cannot hold.
  if (r.ptr != last && *r.ptr >= '0' && *r.ptr <= '9') too_many_places(where);
  runtime::message_text m;
  m.append(where.file)
      .append(":")
      .append(where.line)
      .append(" NUMERIC text that is no amount at offset ")
      .append(static_cast<long long>(r.ptr - first));
  runtime::raise_exception_always(&runtime::data_error, m.view());
}

std::int64_t decode_cell(const PGresult* result, int row, int column, int scale, std::int64_t low,
                         std::int64_t high, site where) {
  // The null test comes first because the bounds are asked of the result itself.
  if (result == nullptr || row < 0 || row >= PQntuples(result) || column < 0 ||
      column >= PQnfields(result))
    runtime::rcheck_05(where.file, where.line);
  // libpq gives an empty value for a NULL, so without this test it would be reported as malformed
  // text.
  if (PQgetisnull(result, row, column)) refuse(where, "NULL where an amount was read");
  const char* value = PQgetvalue(result, row, column);
  const auto length = static_cast<std::size_t>(PQgetlength(result, row, column));
  if (PQfformat(result, column) == 0)
    return decode_numeric_text(std::string_view(value, length), scale, low, high, where);
  // Only a binary cell needs the type test, as the bytes of another type could pass for a NUMERIC;
  // text is judged by its characters alone.
  if (const Oid type = PQftype(result, column); type != numeric_oid) {
    runtime::message_text m;
    m.append(where.file)
        .append(":")
        .append(where.line)
        .append(" binary cell of type ")
        .append(static_cast<long long>(type))
        .append(" where a NUMERIC was read");
    runtime::raise_exception_always(&runtime::data_error, m.view());
  }
  return decode_numeric(std::span<const char>(value, length), scale, low, high, where);
}

int places_of(money::currency cur, site where) {
  const int places = cur.minor_units();
  // A negative number of minor units means the currency has no scale to read at, so the check
  // fails before any cell is touched.
  if (places < 0) runtime::rcheck_12(where.file, where.line);
  return places;
}

std::size_t any_text(any_amount x, char* text) noexcept {
  return static_cast<std::size_t>(
      money::detail::write_image(x.count(), x.scale(), 0, x.scale(), 0, text));
}

}  // namespace detail

any_amount get_any(const PGresult* result, int row, int column, currency cur, source_place where) {
  const site at = site::from(where);
  const int places = detail::places_of(cur, at);
  // The bounds are those of the whole word, so only a value whose count leaves int64 is out of
  // range here.
  const std::int64_t count =
      detail::decode_cell(result, row, column, places, std::numeric_limits<std::int64_t>::min(),
                          std::numeric_limits<std::int64_t>::max(), at);
  return any_amount::from_count(count, places, cur, where);
}

params& params::add(any_amount x) {
  const numeric_bytes b(x);
  push(b.bytes(), numeric_oid, 1);
  return *this;
}

params& params::add_text(any_amount x) {
  char text[48];
  return add(std::string_view(text, detail::any_text(x, text)));
}

void params::push(std::span<const char> bytes, Oid type, int format) {
  // An offset is kept and not a pointer, since a later insertion may move the buffer.
  offsets_.push_back(static_cast<std::ptrdiff_t>(bytes_.size()));
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  // Text values end in a NUL, as the call reads them.
  if (format == 0) bytes_.push_back('\0');
  types_.push_back(type);
  // The length leaves out the NUL; libpq reads a text value up to its NUL and uses the length for
  // binary ones.
  lengths_.push_back(static_cast<int>(bytes.size()));
  formats_.push_back(format);
}

params& params::add(std::string_view text) {
  // Type 0 leaves the server to infer the parameter's type from the command.
  push(std::span<const char>(text.data(), text.size()), 0, 0);
  return *this;
}

params& params::add(std::int64_t n) {
  // The longest int64 has 20 characters with its sign, so the conversion cannot run out of room.
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, n);
  return add(std::string_view(digits, static_cast<std::size_t>(r.ptr - digits)));
}

params& params::add_null() {
  // The offset -1 marks the NULL, which values() turns into a null pointer. The other arrays get
  // an entry too, so that all stay in step by index.
  offsets_.push_back(-1);
  types_.push_back(0);
  lengths_.push_back(0);
  formats_.push_back(0);
  return *this;
}

void params::clear() noexcept {
  bytes_.clear();
  offsets_.clear();
  types_.clear();
  lengths_.clear();
  formats_.clear();
  values_.clear();
}

const char* const* params::values() const {
  // Built afresh at each call; the pointers hold only until the next value is added or the
  // parameters are cleared.
  values_.resize(offsets_.size());
  for (std::size_t i = 0; i < offsets_.size(); ++i)
    values_[i] = offsets_[i] < 0 ? nullptr : bytes_.data() + offsets_[i];
  return values_.data();
}

namespace {

result checked(PGconn* connection, PGresult* r, source_place where) {
  // Taken over before any test, so that the raise below does not leave the result without an
  // owner.
  result owned(r);
  // libpq gives a null result when it could not make one, for instance out of memory; that counts
  // as a failure, and the text then comes from the connection.
  const ExecStatusType status = owned ? PQresultStatus(owned.get()) : PGRES_FATAL_ERROR;
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_COPY_IN ||
      status == PGRES_COPY_OUT)
    return owned;
  std::string_view message = owned ? PQresultErrorMessage(owned.get()) : "";
  if (message.empty()) message = PQerrorMessage(connection);
  // libpq ends its messages with a newline, which would break the one-line form of the exception's
  // text.
  while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
    message.remove_suffix(1);
  const site at = site::from(where);
  runtime::message_text m;
  m.append(at.file).append(":").append(at.line).append(" ").append(message);
  runtime::raise_exception_always(&runtime::use_error, m.view());
}

}  // namespace

result exec(PGconn* connection, const char* command, const params& parameters, format result_format,
            source_place where) {
  // The result format holds for all columns of the answer; decode_cell reads NUMERIC in either.
  return checked(
      connection,
      PQexecParams(connection, command, parameters.size(), parameters.types(), parameters.values(),
                   parameters.lengths(), parameters.formats(), static_cast<int>(result_format)),
      where);
}

result exec(PGconn* connection, const char* command, format result_format, source_place where) {
  // PQexecParams serves even without parameters, because PQexec has no way to ask for binary
  // results. It also takes a single command per call.
  return checked(connection,
                 PQexecParams(connection, command, 0, nullptr, nullptr, nullptr, nullptr,
                              static_cast<int>(result_format)),
                 where);
}

}  // namespace coinfold::money::postgres
