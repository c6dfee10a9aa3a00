/*
 * Lays out and strictly parses amount text with a currency code, and carries the arithmetic,
 * comparison, conversion and output of amounts whose currency is known only at run time. Parsing
 * gives a count and a currency entry, whose minor units fix the scale. Operations on two amounts
 * pass check_same before they touch the bare counts, so a result can take its scale and currency
 * from either operand. Conversion crosses currencies instead, and checks the source against the
 * rate. Failures are raised at the caller's place, handed down as a source_place or site.
 */
#include <coinfold/money/amount.h>
#include <coinfold/money/exchange.h>

#include <coinfold/runtime/exceptions.h>

namespace coinfold::money {

namespace {

[[noreturn]] void discriminant_check_failed(const source_place& where) {
  const site at = site::from(where);
  runtime::rcheck_02(at.file, at.line);
}

bool is_capital(char c) noexcept {
  return c >= 'A' && c <= 'Z';
}

}  // namespace

namespace detail {

std::to_chars_result put_with_code(char* first, char* last, std::string_view code,
                                   const char* image, std::size_t n, code_place place) noexcept {
  // The whole length is tested before the first write, so a short buffer is left untouched. "USD"
  // with "19.95" needs 5 + 1 + 3 = 9 characters.
  const std::size_t size = n + 1 + code.size();
  if (static_cast<std::size_t>(last - first) < size) return {last, std::errc::value_too_large};
  char* p = first;
  const auto put = [&p](const char* s, std::size_t k) {
    for (std::size_t i = 0; i < k; ++i) *p++ = s[i];
  };
  if (place == code_place::before) {
    put(code.data(), code.size());
    *p++ = ' ';
    put(image, n);
  } else {
    put(image, n);
    *p++ = ' ';
    put(code.data(), code.size());
  }
  return {p, std::errc{}};
}

coded_count parse_coded(std::string_view text, const currency_entry* expected, site instance) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  // The range is symmetric: the least 64-bit count is refused, as amount<C> cannot hold it.
  const std::int64_t most = std::numeric_limits<std::int64_t>::max();
  // The first character that cannot belong is named, as from_chars names it.
  const auto refuse = [&](const char* at, std::errc ec) {
    strict_parse_failed(text, std::from_chars_result{at, ec}, instance);
  };
  // The entry of the three letters at code, which end at end_of_code or
  // before a blank; none when they are not a code the text may have.
  const auto entry_at = [&](const char* code) -> const currency_entry* {
    // The end is tested before each letter is read, so a text cut short within the code is not
    // read past its end.
    for (int i = 0; i < 3; ++i)
      if (code + i == end || !is_capital(code[i])) return nullptr;
    const currency_entry* e = find_currency(std::string_view(code, 3));
    // Entries are compared by address, so expected has to be the pointer that find_currency gives
    // for that code.
    if (e == nullptr || e->minor_units < 0 || (expected != nullptr && e != expected))
      return nullptr;
    return e;
  };
  std::int64_t count = 0;
  if (begin != end && is_capital(*begin)) {
    // "USD 19.95": the code, one blank, the amount to the end.
    const currency_entry* e = entry_at(begin);
    // What follows relies on refuse not returning: e is dereferenced for its minor units.
    if (e == nullptr) refuse(begin, std::errc::invalid_argument);
    if (begin + 3 == end || begin[3] != ' ') refuse(begin + 3, std::errc::invalid_argument);
    const std::from_chars_result r =
        strict_count(begin + 4, end, e->minor_units, -most, most, count);
    if (r.ec != std::errc{}) refuse(r.ptr, r.ec);
    return {count, e};
  }
  // "19.95 USD": the amount runs to the one blank before the code. A fault
  // of the amount's shape comes before one of the code.
  const char* blank = begin;
  while (blank != end && *blank != ' ') ++blank;
  // Exactly three characters must follow the blank, so "19.95 USDX" gets no entry even though it
  // starts with a code.
  const currency_entry* e = blank != end && end - blank == 4 ? entry_at(blank + 1) : nullptr;
  // Without an entry the amount is read with the most places allowed, so that only its shape is
  // judged; a range error is then passed over and the code is named below.
  const int places = e != nullptr ? e->minor_units : rate_scale_last;
  const std::from_chars_result r = strict_count(begin, blank, places, -most, most, count);
  if (r.ec == std::errc::invalid_argument || (r.ec != std::errc{} && e != nullptr))
    refuse(r.ptr, r.ec);
  if (blank == end) refuse(end, std::errc::invalid_argument);
  if (e == nullptr) {
    // The blank is followed by what is not a code of the text: the first
    // letter that cannot be one, or the fourth character.
    const char* p = blank + 1;
    // Three capitals that are no acceptable code are refused at their first letter: "19.95 EUR"
    // where USD is expected fails at offset 6. A good code with more text behind it falls through
    // to the loop and fails at its fourth character, offset 9 in "19.95 USDX".
    if (p != end && entry_at(p) == nullptr && p + 3 <= end && is_capital(p[0]) &&
        is_capital(p[1]) && is_capital(p[2]))
      refuse(p, std::errc::invalid_argument);
    for (int i = 0; i < 3; ++i, ++p)
      if (p == end || !is_capital(*p)) refuse(p, std::errc::invalid_argument);
    refuse(p, std::errc::invalid_argument);
  }
  return {count, e};
}

}  // namespace detail

any_amount any_amount::from_count(std::int64_t count, int scale, money::currency cur,
                                  source_place where) {
  if (scale < 0 || scale > rate_scale_last) detail::range_check_failed(where);
  return any_amount(count, scale, cur);
}

void any_amount::check_same(money::currency c, int scale, const source_place& where) const {
  if (!(currency_ == c) || scale_ != scale) discriminant_check_failed(where);
}

any_amount operator+(detail::at_caller<any_amount> a, any_amount b) {
  a.value.check_same(b.currency_, b.scale_, a.where);
  std::int64_t sum;
  // The builtin reports a sum outside 64 bits instead of letting signed overflow happen, which
  // would be undefined.
  if (__builtin_add_overflow(a.value.count_, b.count_, &sum))
    detail::overflow_check_failed(a.where);
  return any_amount(sum, b.scale_, b.currency_);
}

any_amount operator-(detail::at_caller<any_amount> a, any_amount b) {
  a.value.check_same(b.currency_, b.scale_, a.where);
  std::int64_t difference;
  if (__builtin_sub_overflow(a.value.count_, b.count_, &difference))
    detail::overflow_check_failed(a.where);
  return any_amount(difference, b.scale_, b.currency_);
}

any_amount operator-(detail::at_caller<any_amount> a) {
  // The least count has no positive counterpart in 64 bits, so negating it must be refused
  // beforehand.
  if (a.value.count_ == std::numeric_limits<std::int64_t>::min())
    detail::overflow_check_failed(a.where);
  return any_amount(-a.value.count_, a.value.scale_, a.value.currency_);
}

std::strong_ordering compare(any_amount a, any_amount b, source_place where) {
  a.check_same(b.currency(), b.scale(), where);
  return a.count() <=> b.count();
}

any_amount convert(any_amount x, any_exchange_rate fx, rounding mode, source_place where) {
  if (!(x.currency() == fx.from())) discriminant_check_failed(where);
  const int units = fx.to().minor_units();
  // A target currency with negative minor_units has no scale to convert into.
  if (units < 0) discriminant_check_failed(where);
  // Both counts have 64 bits: the product is exact in the wide word.
  const detail::wide product = static_cast<detail::wide>(x.count()) * fx.count();
  // The product has the scales of amount and rate added, and shift takes it to the target's. 10.00
  // at a rate of 0.92 is 1000 * 92 = 92000 at scale 4; for two minor units shift is -2, which
  // gives 920, or 9.20. Only a negative shift drops digits, so mode matters only there.
  const int shift = units - (x.scale() + fx.scale());
  detail::wide v = product;
  if (shift >= 0) {
    if (product != 0 && __builtin_mul_overflow(product, detail::power_of_ten(shift), &v))
      detail::overflow_check_failed(where);
  } else {
    v = detail::divide_by_power(product, -shift, mode);
  }
  // The wide result is narrowed only after this test; the cast below would otherwise change the
  // value silently.
  if (v < std::numeric_limits<std::int64_t>::min() || v > std::numeric_limits<std::int64_t>::max())
    detail::overflow_check_failed(where);
  return any_amount::from_count(static_cast<std::int64_t>(v), units, fx.to(), where);
}

std::to_chars_result to_chars(char* first, char* last, any_amount x, code_place place) noexcept {
  char image[detail::image_room(detail::count_digits<std::int64_t>, rate_scale_last, 0,
                                rate_scale_last, 0)];
  // At scale 0 the image still ends in ".0", and those are the two characters cut off below.
  int n = detail::write_image(x.count(), x.scale(), 0, x.scale(), 0, image);
  // A currency without minor units is written without a point, as amount<C>.
  if (x.scale() == 0) n -= 2;
  return detail::put_with_code(first, last, x.currency().code(), image, static_cast<std::size_t>(n),
                               place);
}

std::string text_with_code(any_amount x, code_place place) {
  // The longest text is a sign, 19 digits, a point, a blank and three letters, 25 characters, so
  // the result's error code need not be looked at.
  char text[64];
  const auto r = to_chars(text, text + sizeof text, x, place);
  return std::string(text, static_cast<std::size_t>(r.ptr - text));
}

std::ostream& operator<<(std::ostream& os, any_amount x) {
  char text[64];
  const auto r = to_chars(text, text + sizeof text, x, code_place::before);
  return detail::put_padded(os, text, static_cast<std::size_t>(r.ptr - text));
}

}  // namespace coinfold::money
