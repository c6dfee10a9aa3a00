// Amounts as a locale writes them, through ICU: a localized number
// ("1.234.567,89" for de_DE, "12,34,567.89" for hi_IN), a localized amount
// of a currency ("1.234.567,89 €", "¥1,235"), and their strict parse back.
//
// ICU's own number formatter is handed the amount's exact decimal string
// (its decimal-number input, never a double), and its parse gives a decimal
// string back, which is read exactly or refused. A locale is an ICU locale
// name ("en_US", "de_DE", "fr_FR", "hi_IN", "ja_JP"); an unknown one is
// ICU's root locale, as ICU takes it. Needs ICU (Debian libicu-dev): the
// target coinfold::icu is built only when CMake finds it.
//
//   localized_number(x, locale)     every place of the amount's Scale, the
//                                   locale's grouping, separator and point;
//   localized_currency(x, code, locale)
//                                   the amount in the currency of the ISO
//                                   4217 code, with the locale's symbol and
//                                   layout, at the currency's places (JPY
//                                   0, EUR 2), rounded half away from zero
//                                   when the amount has more;
//   parse_localized_number(text, scale, locale),
//   parse_localized_currency(text, scale, code, locale)
//                                   the count at that Scale of the whole
//                                   text: exact, or an error with the byte
//                                   offset in the text where it lies.
//
// A failure of ICU itself (an invalid currency code) is use_error "ICU:
// <ICU's error name>".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include <coinfold/money/amount.h>
#include <coinfold/money/currency.h>

namespace coinfold::money {

// The outcome of a localized parse: the count, or an error and where.
struct localized_parse {
  std::int64_t count = 0;
  std::errc ec = std::errc{};
  std::size_t at = 0;  // the byte offset of the fault; the text's size on success
};

std::string localized_number(std::int64_t count, int scale, std::string_view locale);
std::string localized_currency(std::int64_t count, int scale, std::string_view code,
                               std::string_view locale);

// The text is refused with
//   std::errc::invalid_argument     at the first byte ICU cannot read as a
//                                   number of the locale, or where its
//                                   number stops short of the text's end;
//                                   at the text's end for a number with more
//                                   places than the Scale holds;
//   std::errc::result_out_of_range  at the text's end for a number past a
//                                   64-bit count.
localized_parse parse_localized_number(std::string_view text, int scale, std::string_view locale);
localized_parse parse_localized_currency(std::string_view text, int scale, std::string_view code,
                                         std::string_view locale);

// The same for the money types: any type with count() and a Scale.
template <class T>
std::string localized_number(T x, std::string_view locale) {
  return localized_number(static_cast<std::int64_t>(x.count()), T::scale, locale);
}
template <currency_code C>
std::string localized_currency(amount<C> x, std::string_view locale) {
  return localized_currency(x.count(), amount<C>::scale, currency::of<C>().code(), locale);
}
inline std::string localized_currency(const any_amount& x, std::string_view locale) {
  return localized_currency(x.count(), x.scale(), x.currency().code(), locale);
}

}  // namespace coinfold::money
