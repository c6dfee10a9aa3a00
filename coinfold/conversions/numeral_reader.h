// The one reader of the text [sign] digits [. digits]: where its parts stand, each digit handed
// to the caller as it is read, alike in a constant evaluation and at run time.
#pragma once

#include <coinfold/conversions/characters.h>

namespace coinfold::decimal::numeral {

// Where the parts of a numeral stand: integer .. integer_end are the digits before the point
// (after the sign), places .. places_end those after it. Without a point both are empty at
// integer_end; with one, places is just past it. places_end is the first character that
// continues none of the parts, the end of what was read. stopped: a digit's handler ended the
// reading, and the positions from that digit on are not set.
struct parts {
  const char* integer;
  const char* integer_end;
  const char* places;
  const char* places_end;
  bool minus;
  bool point;
  bool stopped;
};

// Reads [first, last) from first: an optional sign, digits, and a point with the digits after
// it, each part as long as it goes, so that any text gives its parts (a caller decides what
// its form requires: a digit before the point, one after it, nothing after the numeral).
// whole(d) is called with each digit's value before the point, place(d) after it, in the order
// of the text; either ends the reading by giving false. Nothing outside [first, last) is read.
template <class Whole, class Place>
[[gnu::always_inline]] constexpr parts read(const char* first, const char* last, Whole whole,
                                            Place place) {
  parts r{first, first, first, first, false, false, false};
  const char* i = first;
  r.minus = i != last && *i == '-';
  if (i != last && (r.minus || *i == '+')) ++i;
  r.integer = i;
  for (; i != last && is_digit(*i); ++i) {
    if (!whole(*i - '0')) {
      r.stopped = true;
      return r;
    }
  }
  r.integer_end = r.places = r.places_end = i;
  if (i != last && *i == '.') {
    r.point = true;
    r.places = ++i;
    for (; i != last && is_digit(*i); ++i) {
      if (!place(*i - '0')) {
        r.stopped = true;
        return r;
      }
    }
    r.places_end = i;
  }
  return r;
}

// The parts alone.
constexpr parts read(const char* first, const char* last) {
  constexpr auto any = [](int) { return true; };
  return read(first, last, any, any);
}

}  // namespace coinfold::decimal::numeral
