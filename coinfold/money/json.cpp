#include <coinfold/money/json.h>

#include <charconv>
#include <system_error>

#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/io_exceptions.h>

namespace coinfold::money::json::detail {

namespace {

bool is_digit(char c) noexcept {
  return c >= '0' && c <= '9';
}

runtime::message_text& at(runtime::message_text& m, site where) {
  return m.append(where.file).append(":").append(where.line).append(" ");
}

[[noreturn]] void refuse(site where, std::string_view what) {
  runtime::message_text m;
  at(m, where).append(what);
  runtime::raise_exception_always(&runtime::data_error, m.view());
}

[[noreturn]] void too_many_places(site where) {
  refuse(where, "JSON amount with more places than the type holds");
}

[[noreturn]] void out_of_range(site where) {
  refuse(where, "JSON amount out of the type's range");
}

[[noreturn]] void not_an_amount(site where, std::ptrdiff_t offset) {
  runtime::message_text m;
  at(m, where).append("JSON string that is no amount at offset ").append(offset);
  runtime::raise_exception_always(&runtime::data_error, m.view());
}

// The parts of a JSON number's text, or false when the text is not one.
struct number_parts {
  bool minus = false;
  std::string_view integer;
  std::string_view fraction;
  // The exponent, held to +-exponent_cap: past it every nonzero mantissa
  // is far out of range or far too fine, as the cap itself says.
  std::int64_t exponent = 0;
  const char* fault = nullptr;  // the first character that cannot belong
};

constexpr std::int64_t exponent_cap = 1'000'000'000'000;

number_parts split_number(std::string_view token) noexcept {
  number_parts n;
  const char* p = token.data();
  const char* const end = p + token.size();
  if (p != end && *p == '-') {
    n.minus = true;
    ++p;
  }
  const char* s = p;
  if (p != end && *p == '0') {
    ++p;
  } else {
    while (p != end && is_digit(*p)) ++p;
  }
  if (p == s) {
    n.fault = p;
    return n;
  }
  n.integer = std::string_view(s, static_cast<std::size_t>(p - s));
  if (p != end && *p == '.') {
    s = ++p;
    while (p != end && is_digit(*p)) ++p;
    if (p == s) {
      n.fault = p;
      return n;
    }
    n.fraction = std::string_view(s, static_cast<std::size_t>(p - s));
  }
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    s = p;
    std::int64_t e = 0;
    for (; p != end && is_digit(*p); ++p)
      if (e < exponent_cap) e = e * 10 + (*p - '0');
    if (p == s) {
      n.fault = p;
      return n;
    }
    if (e > exponent_cap) e = exponent_cap;
    n.exponent = negative ? -e : e;
  }
  if (p != end) n.fault = p;
  return n;
}

// The count of a number already split: its significant digits M and the
// power E of their last (M * 10^E) decide a place too many and a count past
// any 64-bit word without writing a digit; what is left becomes a plain
// amount text, at most 20 digits with the places of the scale, for the
// strict scan of from_chars to give the count and judge the range.
std::int64_t parts_count(const number_parts& n, int scale, std::int64_t low, std::int64_t high,
                         site where) {
  // The digits, the integer's and the fraction's, as one run.
  std::string digits;
  digits.reserve(n.integer.size() + n.fraction.size());
  digits.append(n.integer).append(n.fraction);
  std::int64_t e = n.exponent - static_cast<std::int64_t>(n.fraction.size());
  std::size_t first = digits.find_first_not_of('0');
  std::string plain;
  if (first == std::string::npos) {
    plain = "0";
  } else {
    std::size_t last = digits.find_last_not_of('0') + 1;
    e += static_cast<std::int64_t>(digits.size() - last);
    const std::string_view m(digits.data() + first, last - first);
    const auto length = static_cast<std::int64_t>(m.size());
    // The count is M * 10^(E + scale): a negative power leaves places.
    if (e + scale < 0) too_many_places(where);
    if (length + e + scale > 19) out_of_range(where);
    if (n.minus) plain += '-';
    if (e >= 0) {
      plain.append(m).append(static_cast<std::size_t>(e), '0');
    } else {
      const std::int64_t whole = length + e;  // digits before the point
      if (whole > 0) {
        plain.append(m.substr(0, static_cast<std::size_t>(whole)))
            .append(".")
            .append(m.substr(static_cast<std::size_t>(whole)));
      } else {
        plain.append("0.").append(static_cast<std::size_t>(-whole), '0').append(m);
      }
    }
  }
  std::int64_t count = 0;
  const char* const p = plain.data();
  const std::from_chars_result r =
      money::detail::strict_count(p, p + plain.size(), scale, low, high, count);
  if (r.ec == std::errc{}) return count;
  if (r.ec == std::errc::result_out_of_range) out_of_range(where);
  too_many_places(where);
}

}  // namespace

std::int64_t number_count(std::string_view token, int scale, std::int64_t low, std::int64_t high,
                          site where) {
  const number_parts n = split_number(token);
  if (n.fault != nullptr) not_an_amount(where, n.fault - token.data());
  return parts_count(n, scale, low, high, where);
}

// The strict amount first; a text it refuses is read as a number when it
// is one (an exponent, or a place too many that the number's reading names
// as such), else refused where the strict scan stopped.
std::int64_t string_count(std::string_view text, int scale, std::int64_t low, std::int64_t high,
                          site where) {
  std::int64_t count = 0;
  const char* const p = text.data();
  const std::from_chars_result r =
      money::detail::strict_count(p, p + text.size(), scale, low, high, count);
  if (r.ec == std::errc{}) return count;
  if (r.ec == std::errc::result_out_of_range) out_of_range(where);
  const number_parts n = split_number(text);
  if (n.fault == nullptr) return parts_count(n, scale, low, high, where);
  not_an_amount(where, r.ptr - p);
}

std::int64_t integer_count(std::int64_t n, int scale, std::int64_t low, std::int64_t high,
                           site where) {
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, n);
  return number_count(std::string_view(digits, static_cast<std::size_t>(r.ptr - digits)), scale,
                      low, high, where);
}

std::int64_t unsigned_count(std::uint64_t n, int scale, std::int64_t low, std::int64_t high,
                            site where) {
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, n);
  return number_count(std::string_view(digits, static_cast<std::size_t>(r.ptr - digits)), scale,
                      low, high, where);
}

void wrong_kind(std::string_view kind, site where) {
  runtime::message_text m;
  at(m, where).append("JSON ").append(kind).append(" where an amount was read");
  runtime::raise_exception_always(&runtime::data_error, m.view());
}

void syntax_error(std::size_t byte, bool number_overflow, bool typed, site where) {
  if (number_overflow && typed) out_of_range(where);
  runtime::message_text m;
  at(m, where)
      .append(number_overflow ? "JSON number out of any amount's range at byte "
                              : "JSON syntax error at byte ")
      .append(static_cast<long long>(byte));
  runtime::raise_exception_always(&runtime::data_error, m.view());
}

}  // namespace coinfold::money::json::detail
