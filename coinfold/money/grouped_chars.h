// The strict parse of grouped amount text, as the formatters write it with a
// grouping ("{:,}" gives "1,234,567.89", "{:_}" "1_234_567.89"), beside the
// strict from_chars of chars.h, which takes no separator.
//
// from_grouped_chars(first, last, x, separator) reads the whole of
// [first, last) as one amount of from_chars' grammar whose digits before the
// point may be grouped by the separator given (',' by default):
//
//   amount ::= ["+" | "-"] group {separator group3} ["." digit {digit}]
//   group  ::= digit [digit [digit]]       (1 .. 3 digits)
//   group3 ::= digit digit digit
//
// so a separator is never first, never last, never doubled and never after
// the point, and every group after the first has three digits. Ungrouped
// text of up to three integer digits is grouped text too; "1234.5" is not
// (its first group has four digits). On failure the value is left as it was
// and ptr is
//   std::errc::invalid_argument      at the separator out of place: a
//                                    separator first, doubled, last,
//                                    after the point, after a first group
//                                    of more than three digits, or before a
//                                    group of other than three; at the place
//                                    where the first separator belongs in
//                                    ungrouped digits past three ("1234.5":
//                                    at the 2); else where
//                                    from_chars names the fault in the same
//                                    text without its separators;
//   std::errc::result_out_of_range   at last, as from_chars.
// It neither allocates nor throws. What the formatters write with a grouping
// and no fill (zeros of a width included, "0,001,234.00") it reads back to
// the same value, with the same rule as from_chars for the places.
#pragma once

#include <cstddef>
#include <cstdint>
#include <system_error>

#include <coinfold/conversions/characters.h>
#include <coinfold/money/chars.h>

namespace coinfold::money {

namespace detail {

// Where the grouping of [first, last) is out of place, or nullptr when it is in place: the
// separator to name.
inline const char* misplaced_separator(const char* first, const char* last, char separator) {
  const char* p = first;
  if (p != last && (*p == '+' || *p == '-')) ++p;
  if (p != last && *p == separator) return p;
  // The integer part: the first group, then a separator and three digits each.
  int group = 0;
  const char* before = nullptr;  // the separator before the group being read
  for (; p != last; ++p) {
    if (decimal::is_digit(*p)) {
      ++group;
      continue;
    }
    if (*p != separator) break;
    // A separator ends a group: the first of 1 .. 3 digits, any later one of 3.
    if (group == 0 || group > 3 || (before != nullptr && group != 3)) return p;
    before = p;
    group = 0;
  }
  if (before != nullptr && group != 3) return before;
  // Ungrouped digits past three: the place where the first separator belongs.
  if (before == nullptr && group > 3) return p - group + (group - 1) % 3 + 1;
  // No separator after the point or anywhere after the integer part.
  for (; p != last; ++p)
    if (*p == separator) return p;
  return nullptr;
}

}  // namespace detail

template <class R, int S, R F, R L, int Fo, int A>
std::from_chars_result from_grouped_chars(const char* first, const char* last,
                                          basic_fixed_decimal<R, S, F, L, Fo, A>& x,
                                          char separator = ',') noexcept {
  if (const char* p = detail::misplaced_separator(first, last, separator))
    return {p, std::errc::invalid_argument};
  // The same text without its separators, in a buffer on the stack, each character's place in
  // the text kept beside it. Leading zeros past the first and integer digits past 40 (an amount
  // of 40 digits is out of every range) leave the outcome as it is; so do places past 40 (more
  // than any scale holds) and what follows the first character after the places.
  constexpr int room = 2 + 40 + 1 + 40 + 1;
  char clean[room];
  const char* place[room + 1];
  int n = 0;
  const char* p = first;
  const auto take = [&](const char* c) {
    clean[n] = *c;
    place[n++] = c;
  };
  if (p != last && (*p == '+' || *p == '-')) take(p++);
  // The integer digits: zeros before the first other digit stand for one.
  const char* kept_zero = nullptr;
  int integer_digits = 0;
  for (; p != last && (decimal::is_digit(*p) || *p == separator); ++p) {
    if (*p == separator) continue;
    if (integer_digits == 0 && *p == '0') {
      kept_zero = p;
      continue;
    }
    if (integer_digits < 40) take(p);
    ++integer_digits;
  }
  if (integer_digits == 0 && kept_zero != nullptr) take(kept_zero);
  if (p != last && *p == '.') {
    take(p++);
    for (int k = 0; p != last && decimal::is_digit(*p); ++p, ++k)
      if (k < 40) take(p);
  }
  if (p != last) take(p);
  place[n] = last;
  std::int64_t count = 0;
  const std::from_chars_result r = detail::strict_count(clean, clean + n, S, F, L, count);
  if (r.ec != std::errc{}) {
    // A fault named at the clean text's end is at the text's end.
    const std::ptrdiff_t at = r.ptr - clean;
    return {at >= n ? last : place[at], r.ec};
  }
  x = basic_fixed_decimal<R, S, F, L, Fo, A>::from_count(static_cast<R>(count));
  return {last, std::errc{}};
}

}  // namespace coinfold::money
