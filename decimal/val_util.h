// Pieces of literal syntax shared by the scanners. Positions are 0-based
// indices into s; p is the caller's position cell and max the last index that
// may be read (max < s.size()).
#pragma once

#include <string_view>

namespace coinfold::decimal {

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

// Fails unless everything from p to the end of s is blank.
void scan_trailing_blanks(std::string_view s, int p);

}  // namespace coinfold::decimal
