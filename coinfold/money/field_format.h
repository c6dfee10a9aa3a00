// The field format of a decimal fixed-point value, shared by the
// {fmt} formatter (fmt.h) and the standard one (format.h), and the one
// layout pass that writes a value under it.
//
// What follows the colon in "{:...}" has the syntax of a number's:
//
//   format ::= [[fill] align] [sign] ["0"] [width] ["." precision] [type]
//   align ::= "<" | ">" | "^"          (the default is ">", as for numbers)
//   sign  ::= "+" | "-" | " "          ("-", the default: a sign for
//                                       negative values only)
//   type  ::= "f" | "e" [exp]
//
//   width      the least number of characters of the whole field, sign
//              included; fill (one character, default a blank) makes up
//              the rest; "0" puts zeros between the sign and the digits
//              instead (when no align is given);
//   precision  Aft, the digits after the point, 0 .. 255: 0 gives one, as
//              every image does; the default is the type's Aft;
//   f          the plain form, the default;
//   e          the exponent form, one digit before the point: exp, 1 .. 255,
//              is the least number of characters after the "E", its sign
//              included; "e" alone is "e3", a sign and two digits.
//
// The digits are those of the exact image with no leading blanks:
// "{}" gives "3000.00" for 300000 hundredths, "{:15.4}" "      3000.0000",
// "{:<+10}" "+3000.00  ", "{:.1e}" "3.0E+03", "{:.2e1}" "3.00E+3". Width
// and precision are numbers written in the format, not arguments. A
// rounded value keeps its sign ("-0.0" for -0.01 with precision 1).
#pragma once

#include <cstddef>
#include <cstdint>

#include <coinfold/conversions/characters.h>
#include <coinfold/money/chars.h>

namespace coinfold::money {

struct field_format {
  char fill[4] = {' ', 0, 0, 0};  // one character, in UTF-8
  int fill_size = 1;
  char align = '>';
  bool explicit_align = false;  // "0" pads only without one
  char sign = '-';
  bool zeros = false;
  int width = 0;
  int aft = -1;  // the type's
  int exp = 0;

  // Where a parse stopped: at the closing brace (or the end) with no error,
  // or with the text of the error.
  template <class It>
  struct parsed {
    It at;
    const char* error;
  };

  // Reads a field format from it up to the closing brace or end.
  template <class It>
  constexpr parsed<It> parse(It it, It end) {
    const auto is_align = [](char c) { return c == '<' || c == '>' || c == '^'; };
    if (it == end || *it == '}') return {it, nullptr};
    // The fill is the first character when an align follows it.
    const auto lead = static_cast<unsigned char>(*it);
    const int size = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (end - it > size && is_align(it[size])) {
      if (*it == '{' || *it == '}') return {it, "invalid fill character"};
      for (int i = 0; i < size; ++i) fill[i] = it[i];
      fill_size = size;
      it += size;
    }
    if (it != end && is_align(*it)) {
      align = *it++;
      explicit_align = true;
    }
    if (it != end && (*it == '+' || *it == '-' || *it == ' ')) sign = *it++;
    if (it != end && *it == '0') {
      zeros = true;
      ++it;
    }
    // A number of at most limit.
    const auto number = [&](int& to, int limit) -> const char* {
      long long n = 0;
      while (it != end && decimal::is_digit(*it)) {
        n = n * 10 + (*it - '0');
        if (n > limit) return "number too large in the format";
        ++it;
      }
      to = static_cast<int>(n);
      return nullptr;
    };
    if (it != end && decimal::is_digit(*it)) {
      if (const char* e = number(width, 0x7fffffff)) return {it, e};
    }
    if (it != end && *it == '.') {
      ++it;
      if (it == end || !decimal::is_digit(*it)) return {it, "a precision expected"};
      if (const char* e = number(aft, 255)) return {it, e};
    }
    if (it != end && *it == 'f') {
      ++it;
    } else if (it != end && *it == 'e') {
      ++it;
      exp = 3;
      if (it != end && decimal::is_digit(*it)) {
        if (const char* e = number(exp, 255)) return {it, e};
        if (exp == 0) return {it, "an exponent of at least one character expected"};
      }
    }
    if (it != end && *it != '}') return {it, "invalid format for a decimal amount"};
    return {it, nullptr};
  }

  // The most characters the layout of a value of T makes before padding.
  template <class T>
  static constexpr std::size_t room = 1 + detail::image_room(detail::count_digits<typename T::rep>,
                                                             T::scale, 0, 255, 255);

  // The image of x in this field format before padding, its sign included, written at image,
  // which has room for room<T> characters; gives its length. Only those characters are written.
  template <class T>
  int set_image(T x, char* image) const {
    int n = 0;
    if (x.count() >= 0 && sign != '-') image[n++] = sign;
    return n + detail::write_image(x.count(), T::scale, 0, aft < 0 ? T::aft : aft, exp, image + n);
  }

  // Writes the image, n characters, padded to the width, to out.
  template <class Out>
  Out pad(const char* image, int n, Out out) const {
    const long long pad = width > n ? width - n : 0;
    const auto put_fill = [&](long long k) {
      for (; k > 0; --k)
        for (int i = 0; i < fill_size; ++i) *out++ = fill[i];
    };
    if (zeros && !explicit_align) {
      const int signs = image[0] == '-' || image[0] == '+' || image[0] == ' ' ? 1 : 0;
      for (int i = 0; i < signs; ++i) *out++ = image[i];
      for (long long k = 0; k < pad; ++k) *out++ = '0';
      for (int i = signs; i < n; ++i) *out++ = image[i];
      return out;
    }
    const long long before = align == '<' ? 0 : align == '^' ? pad / 2 : pad;
    put_fill(before);
    for (int i = 0; i < n; ++i) *out++ = image[i];
    put_fill(pad - before);
    return out;
  }

  // Writes x in this field format to out.
  template <class T, class Out>
  Out write(T x, Out out) const {
    char image[room<T>];
    return pad(image, set_image(x, image), out);
  }
};

}  // namespace coinfold::money
