// Text output of a decimal fixed-point type: one instance per type.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>

#include <coinfold/decimal/decimal_aux.h>
#include <coinfold/text_io/text_io.h>

namespace coinfold::decimal {

// A type whose values are counts of units of 10^-scale, with the layout it
// needs (money::fixed_decimal is one).
template <class T>
concept decimal_fixed_point = requires(const T t) {
  { T::scale } -> std::convertible_to<std::int32_t>;
  { T::fore } -> std::convertible_to<field>;
  { T::aft } -> std::convertible_to<field>;
  { t.count() } -> std::signed_integral;
};

template <decimal_fixed_point Num>
class decimal_io {
 public:
  // The defaults are read at each call that leaves a width out.
  field default_fore = Num::fore;
  field default_aft = Num::aft;
  field default_exp = 0;
  static constexpr std::int32_t scale = Num::scale;

  // instance names where the instance is declared, as "file:line".
  explicit constexpr decimal_io(const char* instance) noexcept : instance_(instance) {}
  constexpr const char* instance() const noexcept { return instance_; }

  void put(text_io::text_afcb* file, Num item, std::optional<field> fore = {},
           std::optional<field> aft = {}, std::optional<field> exp = {}) const {
    if constexpr (sizeof(item.count()) <= 4)
      put_dec(file, item.count(), fore.value_or(default_fore), aft.value_or(default_aft),
              exp.value_or(default_exp), scale);
    else
      put_lld(file, item.count(), fore.value_or(default_fore), aft.value_or(default_aft),
              exp.value_or(default_exp), scale);
  }

  void put(Num item, std::optional<field> fore = {}, std::optional<field> aft = {},
           std::optional<field> exp = {}) const {
    put(text_io::current_out, item, fore, aft, exp);
  }

  void put(std::span<char> to, Num item, std::optional<field> aft = {},
           std::optional<field> exp = {}) const {
    if constexpr (sizeof(item.count()) <= 4)
      puts_dec(to, item.count(), aft.value_or(default_aft), exp.value_or(default_exp), scale);
    else
      puts_lld(to, item.count(), aft.value_or(default_aft), exp.value_or(default_exp), scale);
  }

 private:
  const char* instance_;
};

}  // namespace coinfold::decimal
