#include <coinfold/money/icu.h>

#include <unicode/unum.h>
#include <unicode/ustring.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <coinfold/money/chars.h>
#include <coinfold/money/dollars.h>
#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/io_exceptions.h>

namespace coinfold::money {

namespace {

[[noreturn]] void icu_failed(UErrorCode status) {
  runtime::raise_exception_always(&runtime::use_error, std::string("ICU: ") + u_errorName(status));
}

void check(UErrorCode status) {
  if (U_FAILURE(status)) icu_failed(status);
}

struct formatter_close {
  void operator()(UNumberFormat* f) const noexcept { unum_close(f); }
};
using formatter = std::unique_ptr<UNumberFormat, formatter_close>;

std::u16string utf16(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t size = 0;
  u_strFromUTF8(nullptr, 0, &size, text.data(), static_cast<int32_t>(text.size()), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR) check(status);
  std::u16string out(static_cast<std::size_t>(size), u'\0');
  status = U_ZERO_ERROR;
  u_strFromUTF8(out.data(), size, nullptr, text.data(), static_cast<int32_t>(text.size()), &status);
  check(status);
  return out;
}

std::string utf8(const UChar* text, int32_t size) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t bytes = 0;
  u_strToUTF8(nullptr, 0, &bytes, text, size, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR) check(status);
  std::string out(static_cast<std::size_t>(bytes), '\0');
  status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), bytes, nullptr, text, size, &status);
  check(status);
  return out;
}

// The exact decimal string of count * 10^-scale: digits, the point and every place of a
// positive scale, the zeros of a negative one.
std::string decimal_string(std::int64_t count, int scale) {
  std::string digits = decimal_text(count, scale > 0 ? scale : 0, 0, scale > 0 ? scale : 1, 0);
  if (scale >= 0) return digits;
  // decimal_text at Scale 0 writes "123.0": the zeros of the step go before the point.
  std::string whole = digits.substr(0, digits.find('.'));
  if (whole != "0" && whole != "-0") whole.append(static_cast<std::size_t>(-scale), '0');
  return whole;
}

// A formatter of the style for the locale; for a currency, its code set, its places the
// currency's and rounding half away from zero; a number keeps every place of the scale.
formatter make(UNumberFormatStyle style, const std::string& locale, int scale,
               std::string_view code) {
  UErrorCode status = U_ZERO_ERROR;
  formatter f(unum_open(style, nullptr, 0, locale.c_str(), nullptr, &status));
  check(status);
  if (style == UNUM_CURRENCY) {
    // ICU reads the first three characters of a longer code: a code is three letters.
    const bool letters = code.size() == 3 && [&] {
      for (const char c : code)
        if (c < 'A' || c > 'Z') return false;
      return true;
    }();
    if (!letters) icu_failed(U_ILLEGAL_ARGUMENT_ERROR);
    const std::u16string iso = utf16(code);
    unum_setTextAttribute(f.get(), UNUM_CURRENCY_CODE, iso.data(), static_cast<int32_t>(iso.size()),
                          &status);
    check(status);
    unum_setAttribute(f.get(), UNUM_ROUNDING_MODE, UNUM_ROUND_HALFUP);
  } else {
    const int places = scale > 0 ? scale : 0;
    unum_setAttribute(f.get(), UNUM_MIN_FRACTION_DIGITS, places);
    unum_setAttribute(f.get(), UNUM_MAX_FRACTION_DIGITS, places);
  }
  unum_setAttribute(f.get(), UNUM_PARSE_NO_EXPONENT, 1);
  unum_setAttribute(f.get(), UNUM_LENIENT_PARSE, 0);
  return f;
}

// Opening a formatter costs far more than a use: each thread keeps the last few it opened.
UNumberFormat* open(UNumberFormatStyle style, std::string_view locale, int scale,
                    std::string_view code) {
  struct kept {
    UNumberFormatStyle style;
    std::string locale;
    int scale;
    std::string code;
    formatter f;
  };
  constexpr std::size_t slots = 8;
  thread_local std::vector<kept> cache;
  thread_local std::size_t next = 0;
  const int places = style == UNUM_CURRENCY ? 0 : scale;  // a currency keeps its own places
  for (const kept& k : cache)
    if (k.style == style && k.locale == locale && k.scale == places && k.code == code)
      return k.f.get();
  kept k{style, std::string(locale), places, std::string(code), {}};
  k.f = make(style, k.locale, scale, code);
  UNumberFormat* const f = k.f.get();
  if (cache.size() < slots) {
    cache.push_back(std::move(k));
  } else {
    cache[next] = std::move(k);
    next = (next + 1) % slots;
  }
  return f;
}

std::string format(UNumberFormat* f, std::int64_t count, int scale) {
  const std::string number = decimal_string(count, scale);
  UChar text[256];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t size = unum_formatDecimal(f, number.data(), static_cast<int32_t>(number.size()),
                                          text, 256, nullptr, &status);
  check(status);
  return utf8(text, size);
}

// The byte offset in the UTF-8 text of the UTF-16 offset given.
std::size_t byte_offset(const std::u16string& text16, int32_t at) {
  if (at <= 0) return 0;
  return utf8(text16.data(), at).size();
}

// ICU's decimal string without an exponent: digits, a minus, a point.
std::string plain_decimal(std::string s) {
  const std::size_t e = s.find_first_of("eE");
  if (e == std::string::npos) return s;
  const long long exponent = std::stoll(s.substr(e + 1));
  std::string mantissa = s.substr(0, e);
  const bool minus = !mantissa.empty() && mantissa[0] == '-';
  if (minus) mantissa.erase(0, 1);
  std::size_t point = mantissa.find('.');
  if (point == std::string::npos) point = mantissa.size();
  std::string digits =
      mantissa.substr(0, point) + mantissa.substr(std::min(point + 1, mantissa.size()));
  long long at = static_cast<long long>(point) + exponent;  // the point's new place
  if (at <= 0) {
    digits.insert(0, static_cast<std::size_t>(1 - at), '0');
    at = 1;
  }
  if (at > static_cast<long long>(digits.size()))
    digits.append(static_cast<std::size_t>(at) - digits.size(), '0');
  if (at < static_cast<long long>(digits.size())) digits.insert(static_cast<std::size_t>(at), ".");
  return (minus ? "-" : "") + digits;
}

localized_parse parse(UNumberFormat* f, std::string_view text, int scale) {
  const std::u16string text16 = utf16(text);
  int32_t position = 0;
  char number[512];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t size = unum_parseDecimal(f, text16.data(), static_cast<int32_t>(text16.size()),
                                         &position, number, sizeof number, &status);
  localized_parse r;
  if (U_FAILURE(status)) {
    r.ec = std::errc::invalid_argument;
    r.at = byte_offset(text16, position);
    return r;
  }
  if (position != static_cast<int32_t>(text16.size())) {
    r.ec = std::errc::invalid_argument;
    r.at = byte_offset(text16, position);
    return r;
  }
  std::string plain = plain_decimal(std::string(number, static_cast<std::size_t>(size)));
  // ICU writes no places it need not: the strict parse takes those it writes, as many as
  // the scale holds; a scale of 0 or less takes the one place of 0 that it writes, or none.
  if (plain.find('.') != std::string::npos) {
    while (plain.back() == '0') plain.pop_back();
    if (plain.back() == '.') plain.pop_back();
  }
  if (plain == "-0") plain = "0";
  std::int64_t count = 0;
  const std::from_chars_result c =
      detail::strict_count(plain.data(), plain.data() + plain.size(), scale,
                           -9'223'372'036'854'775'807 - 1, 9'223'372'036'854'775'807, count);
  if (c.ec != std::errc{}) {
    r.ec = c.ec;
    r.at = text.size();
    return r;
  }
  r.count = count;
  r.at = text.size();
  return r;
}

}  // namespace

std::string localized_number(std::int64_t count, int scale, std::string_view locale) {
  return format(open(UNUM_DECIMAL, locale, scale, {}), count, scale);
}

std::string localized_currency(std::int64_t count, int scale, std::string_view code,
                               std::string_view locale) {
  return format(open(UNUM_CURRENCY, locale, scale, code), count, scale);
}

localized_parse parse_localized_number(std::string_view text, int scale, std::string_view locale) {
  return parse(open(UNUM_DECIMAL, locale, scale, {}), text, scale);
}

localized_parse parse_localized_currency(std::string_view text, int scale, std::string_view code,
                                         std::string_view locale) {
  return parse(open(UNUM_CURRENCY, locale, scale, code), text, scale);
}

}  // namespace coinfold::money
