// Pieces of literal syntax shared by the scanners. Positions are 0-based
// indices into s; p is the caller's position cell and max the last index that
// may be read.
#pragma once

#include <climits>
#include <string_view>

namespace coinfold::decimal {

// Every scanner that takes a view reads only inside it, whatever bounds it is
// given: a max past the view's last index is cut to that index (the text ends
// there), and a start before index 0 fails as a start past max does, with
// "s-valuti:224". This gives the max a scanner works with.
inline int bounded_max(std::string_view s, int max) noexcept {
  const int last =
      s.size() > static_cast<std::size_t>(INT_MAX) ? INT_MAX - 1 : static_cast<int>(s.size()) - 1;
  return max < last ? max : last;
}

// Skips blanks and an optional sign. Gives the minus flag, sets start to the
// first non-blank and p past the sign.
bool scan_sign(std::string_view s, int& p, int max, int& start);

// An exponent "E[+|-]digits" at p: gives its value and sets p past it, or
// gives 0 and leaves p alone when none is there. A minus is accepted only
// when real is set.
int scan_exponent(std::string_view s, int& p, int max, bool real);

// j stands on an underscore: gives the index of the digit after it (an
// extended digit A .. F, a .. f too when ext is set).
int scan_underscore(std::string_view s, int j, int& p, int max, bool ext);

// The same pieces for a max that is already bounded_max(s, max): the scan that
// cut it once at its entry hands it on to these.
bool scan_sign_within(std::string_view s, int& p, int max, int& start);
int scan_exponent_within(std::string_view s, int& p, int max, bool real);
int scan_underscore_within(std::string_view s, int j, int& p, int max, bool ext);

// Fails unless everything from p to the end of s is blank.
void scan_trailing_blanks(std::string_view s, int p);

}  // namespace coinfold::decimal
