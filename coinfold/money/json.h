// JSON for the decimal fixed-point types and the rates through nlohmann::json: an amount
// writes as a string ("12.34", the default) or as an exact number token
// (12.34), and reads from either, a number always from its source text and
// never through a double.
//
// nlohmann::json keeps a number that is not an integer as a double, which
// cannot hold most amounts. parse() reads a document through nlohmann's SAX
// interface instead, which hands over each number's text: a number that is
// not an integer is kept in the document as the string of its text (0.1 is
// the string "0.1"), an integer as the integer. get() reads an amount from
// such a value, and refuses a double that an ordinary parse left. Written
// back, a kept number is a string, the default form of an amount.
//
// A number is exact or refused: 0.1 and 1e2 into dollars are 0.10 and
// 100.00, 12.345 is refused, -0 is 0. A number no double holds (1e400, ten
// thousand digits, an exponent of 2^40) is refused as out of range, never
// rounded, wrapped or crashed on. Every failure is data_error with a
// message that begins with the caller's "<file>:<line>":
//   "JSON amount with more places than the type holds"
//   "JSON amount out of the type's range"
//   "JSON string that is no amount at offset <k>"
//   "JSON <kind> where an amount was read" (kind: null, boolean, object,
//       array, double, binary, discarded)
//   "JSON syntax error at byte <n>" (n: the bytes nlohmann had read)
//   "JSON number out of any amount's range at byte <n>" (parse, where no
//       type is known yet)
// An amount string is as from_chars reads it, or a JSON number's text.
//
// The nlohmann types appear only in this header's inline code, compiled
// where it is included: the library's own symbols do not depend on how a
// program configures nlohmann::json.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <coinfold/money/amount.h>
#include <coinfold/money/chars.h>
#include <coinfold/money/dollars.h>
#include <coinfold/money/rate.h>
#include <coinfold/runtime/io_exceptions.h>

namespace coinfold::money::json {

// The fixed-point types, the rates and the amounts of a currency.
template <class T>
concept amount =
    money::detail::is_fixed_decimal<T> || money::detail::is_rate<T> || money::detail::is_amount<T>;

// How an amount writes: as a string, or as a number token.
enum class form { string, number };

namespace detail {

// The count of a JSON number's text (-?int[.frac][(e|E)[+-]exp]), in units
// of 10^-scale, in low .. high, or the failure naming where.
std::int64_t number_count(std::string_view token, int scale, std::int64_t low, std::int64_t high,
                          site where);
// The count of an amount string: from_chars' text, or a number's text.
std::int64_t string_count(std::string_view text, int scale, std::int64_t low, std::int64_t high,
                          site where);
// The count of an integer value.
std::int64_t integer_count(std::int64_t n, int scale, std::int64_t low, std::int64_t high,
                           site where);
std::int64_t unsigned_count(std::uint64_t n, int scale, std::int64_t low, std::int64_t high,
                            site where);

[[noreturn]] void wrong_kind(std::string_view kind, site where);
[[noreturn]] void syntax_error(std::size_t byte, bool number_overflow, bool typed, site where);

// The kind of a value, as the failures name it.
inline std::string_view kind_of(const nlohmann::json& v) noexcept {
  switch (v.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return "boolean";
    case nlohmann::json::value_t::object:
      return "object";
    case nlohmann::json::value_t::array:
      return "array";
    case nlohmann::json::value_t::number_float:
      return "double";
    case nlohmann::json::value_t::binary:
      return "binary";
    case nlohmann::json::value_t::string:
      return "string";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return "integer";
    case nlohmann::json::value_t::discarded:
      break;
  }
  return "discarded";
}

// Builds a document from the SAX events, a number that is not an integer
// as the string of its text. The stack holds the open containers; a
// container's children are added only while it is the innermost, so the
// pointers stay valid.
class keeping_builder : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit keeping_builder(nlohmann::json& root) : root_(root) {}

  bool null() override { return put(nullptr); }
  bool boolean(bool b) override { return put(b); }
  bool number_integer(number_integer_t n) override { return put(n); }
  bool number_unsigned(number_unsigned_t n) override { return put(n); }
  bool number_float(number_float_t, const string_t& text) override { return put(text); }
  bool string(string_t& s) override { return put(std::move(s)); }
  bool binary(binary_t& b) override { return put(nlohmann::json::binary(std::move(b))); }
  bool start_object(std::size_t) override { return open(nlohmann::json::object()); }
  bool key(string_t& k) override {
    member_ = &(*stack_.back())[std::move(k)];
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(nlohmann::json::array()); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t byte, const std::string&,
                   const nlohmann::json::exception& e) override {
    error_byte_ = byte;
    overflow_ = e.id == 406;
    return false;
  }

  std::size_t error_byte() const noexcept { return error_byte_; }
  bool overflow() const noexcept { return overflow_; }

 private:
  template <class V>
  nlohmann::json* place(V&& v) {
    if (stack_.empty()) {
      root_ = nlohmann::json(std::forward<V>(v));
      return &root_;
    }
    nlohmann::json& top = *stack_.back();
    if (top.is_array()) {
      top.emplace_back(std::forward<V>(v));
      return &top.back();
    }
    *member_ = nlohmann::json(std::forward<V>(v));
    return member_;
  }
  template <class V>
  bool put(V&& v) {
    place(std::forward<V>(v));
    return true;
  }
  bool open(nlohmann::json container) {
    stack_.push_back(place(std::move(container)));
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }

  nlohmann::json& root_;
  std::vector<nlohmann::json*> stack_;
  nlohmann::json* member_ = nullptr;
  std::size_t error_byte_ = 0;
  bool overflow_ = false;
};

// Takes a document that is one number or one string; anything else is the
// kind it is.
class lone_value : public nlohmann::json_sax<nlohmann::json> {
 public:
  enum class got { nothing, integer, unsigned_integer, number_text, text, other };
  got what = got::nothing;
  std::int64_t integer = 0;
  std::uint64_t unsigned_integer = 0;
  std::string text;
  std::string_view other_kind;
  std::size_t error_byte = 0;
  bool overflow = false;
  bool error = false;

  bool null() override { return other("null"); }
  bool boolean(bool) override { return other("boolean"); }
  bool number_integer(number_integer_t n) override {
    what = got::integer;
    integer = n;
    return true;
  }
  bool number_unsigned(number_unsigned_t n) override {
    what = got::unsigned_integer;
    unsigned_integer = n;
    return true;
  }
  bool number_float(number_float_t, const string_t& s) override {
    what = got::number_text;
    text = s;
    return true;
  }
  bool string(string_t& s) override {
    what = got::text;
    text = std::move(s);
    return true;
  }
  bool binary(binary_t&) override { return other("binary"); }
  bool start_object(std::size_t) override { return other("object"); }
  bool key(string_t&) override { return false; }
  bool end_object() override { return false; }
  bool start_array(std::size_t) override { return other("array"); }
  bool end_array() override { return false; }
  bool parse_error(std::size_t byte, const std::string&,
                   const nlohmann::json::exception& e) override {
    error = true;
    error_byte = byte;
    overflow = e.id == 406;
    return false;
  }

 private:
  bool other(std::string_view kind) {
    what = got::other;
    other_kind = kind;
    return false;
  }
};

}  // namespace detail

// The text of x: "\"12.34\"" as a string, "12.34" as a number token; the
// token is exact whatever the count's digits.
template <amount T>
void append(std::string& out, T x, form as = form::string) {
  char text[chars_room<T>];
  const auto r = to_chars(text, text + sizeof text, x);
  if (as == form::string) out += '"';
  out.append(text, static_cast<std::size_t>(r.ptr - text));
  if (as == form::string) out += '"';
}
template <amount T>
std::string text(T x, form as = form::string) {
  std::string out;
  append(out, x, as);
  return out;
}

// The amount of a JSON number's text, exact or the failure.
template <amount T>
T from_number_text(std::string_view token, source_place where = source_place::current()) {
  return T::from_count(static_cast<typename T::rep>(
      detail::number_count(token, T::scale, T::first, T::last, site::from(where))));
}

// A document with every number kept from its text, as above; a document
// that is not JSON is the syntax failure.
inline nlohmann::json parse(std::string_view document,
                            source_place where = source_place::current()) {
  nlohmann::json root;
  detail::keeping_builder builder(root);
  if (!nlohmann::json::sax_parse(document.begin(), document.end(), &builder))
    detail::syntax_error(builder.error_byte(), builder.overflow(), false, site::from(where));
  return root;
}

// The amount a value holds: an amount string (a kept number among them) or
// an integer; any other kind is refused.
template <amount T>
T get(const nlohmann::json& value, source_place where = source_place::current()) {
  const site at = site::from(where);
  std::int64_t count = 0;
  if (value.is_string()) {
    const std::string& s = value.get_ref<const std::string&>();
    count = detail::string_count(s, T::scale, T::first, T::last, at);
  } else if (value.is_number_unsigned()) {
    count = detail::unsigned_count(value.get<std::uint64_t>(), T::scale, T::first, T::last, at);
  } else if (value.is_number_integer()) {
    count = detail::integer_count(value.get<std::int64_t>(), T::scale, T::first, T::last, at);
  } else {
    detail::wrong_kind(detail::kind_of(value), at);
  }
  return T::from_count(static_cast<typename T::rep>(count));
}

// The amount a whole document is: one number or one string.
template <amount T>
T read(std::string_view document, source_place where = source_place::current()) {
  const site at = site::from(where);
  detail::lone_value v;
  const bool ok = nlohmann::json::sax_parse(document.begin(), document.end(), &v);
  using got = detail::lone_value::got;
  if (v.what == got::other) detail::wrong_kind(v.other_kind, at);
  if (!ok || v.error) detail::syntax_error(v.error_byte, v.overflow, true, at);
  std::int64_t count = 0;
  switch (v.what) {
    case got::integer:
      count = detail::integer_count(v.integer, T::scale, T::first, T::last, at);
      break;
    case got::unsigned_integer:
      count = detail::unsigned_count(v.unsigned_integer, T::scale, T::first, T::last, at);
      break;
    case got::number_text:
      count = detail::number_count(v.text, T::scale, T::first, T::last, at);
      break;
    case got::text:
      count = detail::string_count(v.text, T::scale, T::first, T::last, at);
      break;
    case got::nothing:
    case got::other:
      detail::syntax_error(v.error_byte, false, true, at);
  }
  return T::from_count(static_cast<typename T::rep>(count));
}

// An any_amount writes as the text of its count at its Scale, a string or a
// number as above; its currency goes into a member of its own (its code).
// get_any and read_any read one back in the currency given, at that
// currency's minor units, with the failures of get and read; a currency
// without minor units (XAU) fails the range check.
inline void append(std::string& out, any_amount x, form as = form::string) {
  char text[48];
  const int n = money::detail::write_image(x.count(), x.scale(), 0, x.scale(), 0, text);
  if (as == form::string) out += '"';
  out.append(text, static_cast<std::size_t>(n));
  if (as == form::string) out += '"';
}
inline std::string text(any_amount x, form as = form::string) {
  std::string out;
  append(out, x, as);
  return out;
}

namespace detail {

// A reading type of cur's places over the whole 64-bit word.
template <class Read>
any_amount in_currency(currency cur, const source_place& where, Read read) {
  const int places = cur.minor_units();
  if (places < 0) {
    const site at = site::from(where);
    runtime::rcheck_12(at.file, at.line);
  }
  const std::int64_t count = read(places);
  return any_amount::from_count(count, places, cur, where);
}

}  // namespace detail

inline any_amount get_any(const nlohmann::json& value, currency cur,
                          source_place where = source_place::current()) {
  return detail::in_currency(cur, where, [&](int places) {
    const site at = site::from(where);
    constexpr std::int64_t low = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t high = std::numeric_limits<std::int64_t>::max();
    if (value.is_string())
      return detail::string_count(value.get_ref<const std::string&>(), places, low, high, at);
    if (value.is_number_unsigned())
      return detail::unsigned_count(value.get<std::uint64_t>(), places, low, high, at);
    if (value.is_number_integer())
      return detail::integer_count(value.get<std::int64_t>(), places, low, high, at);
    detail::wrong_kind(detail::kind_of(value), at);
  });
}

}  // namespace coinfold::money::json

namespace coinfold::money {

// j = x: the amount as a string, the default form ("12.34").
template <class R, int S, R F, R L, int Fo, int A>
void to_json(nlohmann::json& j, basic_fixed_decimal<R, S, F, L, Fo, A> x) {
  char text[chars_room<basic_fixed_decimal<R, S, F, L, Fo, A>>];
  const auto r = to_chars(text, text + sizeof text, x);
  j = std::string(text, static_cast<std::size_t>(r.ptr - text));
}

// j = x: an amount of a currency as a string too, without its code, which
// the type holds.
template <currency_code C>
void to_json(nlohmann::json& j, amount<C> x) {
  char text[chars_room<amount<C>>];
  const auto end = to_chars(text, text + sizeof text, x);
  j = std::string(text, static_cast<std::size_t>(end.ptr - text));
}

// j = r: a rate as a string too ("0.08875").
template <int S>
void to_json(nlohmann::json& j, rate<S> r) {
  char text[chars_room<rate<S>>];
  const auto end = to_chars(text, text + sizeof text, r);
  j = std::string(text, static_cast<std::size_t>(end.ptr - text));
}

}  // namespace coinfold::money
