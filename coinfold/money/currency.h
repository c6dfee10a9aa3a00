// Currencies: the three-letter code that puts a currency in a type
// (amount<"USD">), and the run-time currency found by its code or its
// numeric code in the ISO 4217 table.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include <coinfold/money/currency_table.h>

namespace coinfold::money {

// A currency's alphabetic code as a template argument: amount<"USD">.
struct currency_code {
  char text[4];

  consteval currency_code(const char (&code)[4]) : text{code[0], code[1], code[2], '\0'} {}

  [[nodiscard]] constexpr std::string_view view() const noexcept { return {text, 3}; }
  [[nodiscard]] friend constexpr bool operator==(const currency_code&,
                                                 const currency_code&) noexcept = default;
};

namespace detail {

// The table's index of a code, or the table's size for none. Compile-time
// callers use the index: g++'s undefined-behaviour checks make a comparison of
// a pointer into the table with null a non-constant expression.
constexpr std::size_t find_currency_index(std::string_view code) noexcept {
  const std::size_t none = std::size(currency_table);
  if (code.size() != 3) return none;
  std::size_t low = 0;
  std::size_t high = none;
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    const std::string_view at(currency_table[mid].code, 3);
    if (at == code) return mid;
    if (at < code)
      low = mid + 1;
    else
      high = mid;
  }
  return none;
}

// The table's entry for a code, or none.
constexpr const currency_entry* find_currency(std::string_view code) noexcept {
  const std::size_t i = find_currency_index(code);
  return i == std::size(currency_table) ? nullptr : &currency_table[i];
}

// The minor units of a code at compile time: an unknown code, or one that
// ISO gives no minor unit, does not compile.
constexpr int minor_units_of(currency_code code) {
  const std::size_t i = find_currency_index(code.view());
  if (i == std::size(currency_table)) throw "unknown currency code";
  if (currency_table[i].minor_units < 0) throw "a currency code without minor units";
  return currency_table[i].minor_units;
}

}  // namespace detail

// A currency of the table: its code, its numeric code and its minor units.
// Currencies compare equal when they are the same entry.
class currency {
 public:
  // The currency of a code or of a numeric code; none for one that the
  // table does not hold.
  [[nodiscard]] static constexpr std::optional<currency> find(std::string_view code) noexcept {
    const detail::currency_entry* e = detail::find_currency(code);
    if (e == nullptr) return std::nullopt;
    return currency(e);
  }
  [[nodiscard]] static constexpr std::optional<currency> find(int numeric) noexcept {
    for (const detail::currency_entry& e : detail::currency_table)
      if (e.numeric == numeric) return currency(&e);
    return std::nullopt;
  }
  // The currency of a code known at compile time.
  template <currency_code C>
  [[nodiscard]] static constexpr currency of() {
    const std::size_t i = detail::find_currency_index(C.view());
    if (i == std::size(detail::currency_table)) throw "unknown currency code";
    return currency(&detail::currency_table[i]);
  }
  // Every currency of the table, in the order of the codes.
  [[nodiscard]] static constexpr std::span<const detail::currency_entry> table() noexcept {
    return detail::currency_table;
  }

  [[nodiscard]] constexpr std::string_view code() const noexcept { return {entry_->code, 3}; }
  [[nodiscard]] constexpr int numeric() const noexcept { return entry_->numeric; }
  // The places of the minor unit (JPY 0, USD 2, BHD 3), or -1 for a code
  // that ISO gives no minor unit (XAU, XDR, XXX, ...).
  [[nodiscard]] constexpr int minor_units() const noexcept { return entry_->minor_units; }

  [[nodiscard]] friend constexpr bool operator==(currency a, currency b) noexcept {
    return a.entry_ == b.entry_;
  }

 private:
  constexpr explicit currency(const detail::currency_entry* e) noexcept : entry_(e) {}
  const detail::currency_entry* entry_;
};

}  // namespace coinfold::money
