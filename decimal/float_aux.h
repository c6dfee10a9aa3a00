// The free-format loader of numeric fields.
#pragma once

#include <span>

#include <coinfold/text_io/text_io.h>

namespace coinfold::decimal {

// Skips blanks and line terminators, then takes the longest run of
// characters that can begin a numeric literal (sign, digits, point, based
// digits, exponent), deciding each step on one character of look-ahead. It
// never fails on bad text: the character that stops it stays in the file.
// buf and ptr as for the loaders of generic_aux.
void load_real(text_io::text_afcb* file, std::span<char> buf, int& ptr);

}  // namespace coinfold::decimal
