// The character classes of numeric text, for the scanners, the field loaders
// and the format specifications. A character is taken as an int: a code
// 0 .. 255, a plain char of either sign, or the end-of-file mark, which is in
// no class.
#pragma once

namespace coinfold::decimal {

// 0 .. 9.
constexpr bool is_digit(int ch) noexcept {
  return static_cast<unsigned>(ch - '0') <= 9;
}

// A .. F and a .. f, the letters of the extended digits.
constexpr bool is_extended_letter(int ch) noexcept {
  return static_cast<unsigned>((ch | 0x20) - 'a') <= 5;
}

// 0 .. 9, A .. F and a .. f.
constexpr bool is_extended_digit(int ch) noexcept {
  return is_digit(ch) || is_extended_letter(ch);
}

// A space or a horizontal tab.
constexpr bool is_blank(int ch) noexcept {
  return ch == ' ' || ch == '\t';
}

}  // namespace coinfold::decimal
