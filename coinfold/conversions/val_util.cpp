/*
 * Scans the parts of a numeral around its digits: blanks, sign, exponent and underscores. The sign
 * and exponent scans advance the caller's p past what they took; bad text raises through
 * rcheck_04. The _within forms index s directly, so their max must already lie inside s.
 */
#include <coinfold/conversions/internal/val_util.h>

#include <coinfold/conversions/characters.h>
#include <coinfold/runtime/exceptions.h>

namespace coinfold::decimal {

namespace {

constexpr const char* unit = "s-valuti";

}  // namespace

bool scan_sign(std::string_view s, int& p, int max, int& start) {
  return scan_sign_within(s, p, bounded_max(s, max), start);
}

int scan_exponent(std::string_view s, int& p, int max, bool real) {
  return scan_exponent_within(s, p, bounded_max(s, max), real);
}

int scan_underscore(std::string_view s, int j, int& p, int max, bool ext) {
  return scan_underscore_within(s, j, p, bounded_max(s, max), ext);
}

bool scan_sign_within(std::string_view s, int& p, int max, int& start) {
  if (p < 0 || p > max) runtime::rcheck_04(unit, 224);
  int i = p;
  while (s[i] == ' ') {
    if (++i > max) {
      p = max + 1;
      runtime::rcheck_04(unit, 234);
    }
  }
  start = i;
  const bool minus = s[i] == '-';
  if (minus || s[i] == '+') {
    if (++i > max) {
      // A sign with nothing after it fails with p back on the sign.
      p = start;
      runtime::rcheck_04(unit, minus ? 248 : 259);
    }
  }
  p = i;
  return minus;
}

int scan_exponent_within(std::string_view s, int& p, int max, bool real) {
  // An E at max has no room for a digit, so it stays unread.
  if (p < 0 || p >= max || (s[p] != 'E' && s[p] != 'e')) return 0;
  int i = p + 1;
  bool minus = false;
  if (s[i] == '+') {
    if (++i > max) return 0;
  } else if (s[i] == '-') {
    // With real false, a minus sign yields 0 and p stays on the E.
    if (++i > max || !real) return 0;
    minus = true;
  }
  if (!is_digit(s[i])) return 0;
  // Past 214748363 further digits are dropped: the exponent saturates below
  // 2^31 instead of overflowing.
  int x = 0;
  for (;;) {
    // The largest result is 214748363 * 10 + 9 = 2147483639, which can also be negated.
    if (x <= 214748363) x = x * 10 + (s[i] - '0');
    if (++i > max) break;
    if (s[i] == '_') {
      i = scan_underscore_within(s, i, p, max, false);
    } else if (!is_digit(s[i])) {
      break;
    }
  }
  p = i;
  return minus ? -x : x;
}

int scan_underscore_within(std::string_view s, int j, int& p, int max, bool ext) {
  ++j;
  if (j < 0 || j > max) {
    p = j;
    runtime::rcheck_04(unit, 311);
  }
  // On success p is untouched and the caller continues from the returned index.
  if (is_digit(s[j]) || (ext && is_extended_letter(s[j]))) return j;
  p = j;
  runtime::rcheck_04(unit, 326);
}

void scan_trailing_blanks(std::string_view s, int p) {
  // A negative p checks the whole string; one at or past the end checks nothing.
  for (std::size_t i = p < 0 ? 0 : static_cast<std::size_t>(p); i < s.size(); ++i) {
    if (s[i] != ' ') runtime::rcheck_04(unit, 277);
  }
}

}  // namespace coinfold::decimal
