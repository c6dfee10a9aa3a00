// The field format of a decimal fixed-point value, shared by the {fmt}
// formatter (fmt.h) and the standard one (format.h): the format parsed once
// into a layout, and the one pass that writes a value under it.
//
// What follows the colon in "{:...}" has the syntax of a number's:
//
//   format   ::= [[fill] align] [sign] ["0"] [width] [grouping]
//                ["." precision] ["L"] [type]
//   align    ::= "<" | ">" | "^"        (the default is ">", as for numbers)
//   sign     ::= "+" | "-" | " "        ("-", the default: a sign for
//                                        negative values only)
//   grouping ::= "," | "_"
//   type     ::= "f" | "e" [exp]
//
//   fill       one code point in UTF-8 (a blank by default), not a brace;
//              it makes up the width;
//   width      the least number of characters of the whole field, sign and
//              separators included; "0" puts zeros between the sign and the
//              digits instead (when no align is given), and with a grouping
//              the zeros are grouped too: the field is then the least number
//              of grouped digits that reach the width, which may pass it by
//              one when a separator would come first ("{:08,}" of 1234.00
//              gives "1,234.00", "{:012,.2f}" of 1234 gives "0,001,234.00");
//   grouping   a separator, "," or "_", between groups of three digits
//              before the point ("{:,}" gives "1,234,567.89");
//   precision  the digits after the point, 0 .. 255; 0 gives none, the
//              amount rounded to the unit, half away from zero ("{:.0}" of
//              1234.56 gives "1235"); the default is the type's Aft, whose
//              0 gives one place, as the image does;
//   L          the locale of the call (the locale argument of fmt::format
//              or std::format): its decimal point, its thousands separator
//              and its grouping (groups of two after the first three, say);
//              it excludes a grouping of the format;
//   f          the plain form, the default;
//   e          the exponent form, one digit before the point: exp, 1 .. 255,
//              is the least number of characters after the "E", its sign
//              included; "e" alone is "e3", a sign and two digits.
//
// The digits are those of the exact image with no leading blanks:
// "{}" gives "3000.00" for 300000 hundredths, "{:15.4}" "      3000.0000",
// "{:<+10}" "+3000.00  ", "{:.1e}" "3.0E+03", "{:.2e1}" "3.00E+3", "{:.0e}"
// "3E+03". Width and precision are numbers written in the format, not
// arguments. A rounded value keeps its sign ("-0.0" for -0.01 with precision
// 1, "-0" for -0.4 with precision 0). An error in the format is a format
// error whose text names its reason.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include <coinfold/conversions/characters.h>
#include <coinfold/conversions/img_fast.h>
#include <coinfold/conversions/layout.h>
#include <coinfold/conversions/powers_of_ten.h>
#include <coinfold/money/chars.h>
#include <coinfold/money/text_image.h>

namespace coinfold::money {

// The marks of a number's text: the decimal point, the separator of digit
// groups (0 for none) and the group sizes as std::numpunct gives them (each
// char a size from the point leftwards, the last repeated; a size of 0 or
// less, or CHAR_MAX, ends the grouping; empty: no groups).
struct number_marks {
  char point = '.';
  char separator = 0;
  std::string_view grouping = "\3";
};

namespace detail {

// The bytes of one UTF-8 encoded code point at [it, end), 0 when they are
// not one: a lead byte and its continuation bytes, no longer form than the
// code point needs, no surrogate, nothing above U+10FFFF.
template <class It>
constexpr int utf8_sequence_size(It it, It end) {
  const auto byte = [](char c) { return static_cast<unsigned char>(c); };
  const unsigned lead = byte(*it);
  if (lead < 0x80) return 1;
  const int size = lead >= 0xC2 && lead <= 0xDF   ? 2
                   : lead >= 0xE0 && lead <= 0xEF ? 3
                   : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                  : 0;
  if (size == 0 || end - it < size) return 0;
  unsigned code = lead & (0x7Fu >> size);
  for (int i = 1; i < size; ++i) {
    const unsigned c = byte(it[i]);
    if ((c & 0xC0) != 0x80) return 0;
    code = code << 6 | (c & 0x3F);
  }
  if ((size == 3 && code < 0x800) || (size == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
      (code >= 0xD800 && code <= 0xDFFF))
    return 0;
  return size;
}

// The sizes of the digit groups of n digits from the point leftwards under
// a grouping: first[0 .. explicit_groups) as the grouping gives them, then
// repeats groups of repeat_size, then the leftmost group of lead digits.
struct digit_groups {
  int first[16];
  int explicit_groups = 0;
  long long repeats = 0;
  int repeat_size = 0;
  long long lead = 0;

  constexpr digit_groups(long long n, std::string_view grouping) : first{} {
    long long rest = n;
    // Past 16 sizes the last one given repeats.
    const std::size_t sizes = grouping.size() < 16 ? grouping.size() : 16;
    for (std::size_t i = 0; i < sizes; ++i) {
      const int size = static_cast<unsigned char>(grouping[i]);
      if (size == 0 || static_cast<signed char>(grouping[i]) < 0 || grouping[i] == CHAR_MAX ||
          rest <= size)
        break;
      if (i + 1 == sizes) {
        repeat_size = size;
        repeats = (rest - 1) / size;
        rest -= repeats * size;
        break;
      }
      first[explicit_groups++] = size;
      rest -= size;
    }
    lead = rest;
  }
  constexpr long long separators() const { return explicit_groups + repeats; }
};

// A run of output gathered in a buffer on the stack and handed on in pieces
// of its size: a field is written with few hand-overs, its fill and zeros
// by memset.
template <class Out, class Emit>
class field_sink {
 public:
  field_sink(Out out, Emit emit) : out_(out), emit_(emit) {}

  void put(const char* p, std::size_t k) {
    while (k > 0) {
      const std::size_t m = k < room() ? k : room();
      std::memcpy(buffer_ + size_, p, m);
      size_ += m;
      p += m;
      k -= m;
      if (size_ == sizeof buffer_) flush();
    }
  }
  void fill(char c, long long k) {
    while (k > 0) {
      const std::size_t m =
          static_cast<unsigned long long>(k) < room() ? static_cast<std::size_t>(k) : room();
      std::memset(buffer_ + size_, c, m);
      size_ += m;
      k -= static_cast<long long>(m);
      if (size_ == sizeof buffer_) flush();
    }
  }
  void fill(const char* unit, int unit_size, long long k) {
    if (unit_size == 1) return fill(unit[0], k);
    for (; k > 0; --k) put(unit, static_cast<std::size_t>(unit_size));
  }
  Out finish() {
    flush();
    return out_;
  }

 private:
  std::size_t room() const { return sizeof buffer_ - size_; }
  void flush() {
    if (size_ > 0) out_ = emit_(out_, buffer_, size_);
    size_ = 0;
  }

  char buffer_[256];
  std::size_t size_ = 0;
  Out out_;
  Emit emit_;
};

}  // namespace detail

struct field_format {
  char fill[4] = {' ', 0, 0, 0};  // one code point, in UTF-8
  int fill_size = 1;
  char align = '>';
  bool explicit_align = false;  // "0" pads only without one
  char sign = '-';
  bool zeros = false;
  int width = 0;
  char separator = 0;  // ',' or '_' of the format, 0 for none
  bool localized = false;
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
    // The fill is the first code point when an align follows it; a byte that is not ASCII
    // can begin nothing else.
    const int size = detail::utf8_sequence_size(it, end);
    if (size == 0) return {it, "the fill is not one UTF-8 code point"};
    if (end - it > size && is_align(it[size])) {
      if (*it == '{' || *it == '}') return {it, "a brace cannot be the fill"};
      for (int i = 0; i < size; ++i) fill[i] = it[i];
      fill_size = size;
      it += size;
    } else if (size > 1) {
      return {it + size, "a fill must be followed by an align (<, > or ^)"};
    }
    if (it != end && is_align(*it)) {
      align = *it++;
      explicit_align = true;
    }
    if (it != end && (*it == '+' || *it == '-' || *it == ' ')) sign = *it++;
    if (it != end && (*it == '+' || *it == '-' || *it == ' '))
      return {it, "one sign only in the format of a decimal amount"};
    if (it != end && *it == '0') {
      zeros = true;
      ++it;
    }
    // A number of at most limit.
    const auto number = [&](int& to, int limit, const char* too_large) -> const char* {
      long long n = 0;
      while (it != end && decimal::is_digit(*it)) {
        n = n * 10 + (*it - '0');
        if (n > limit) return too_large;
        ++it;
      }
      to = static_cast<int>(n);
      return nullptr;
    };
    if (it != end && decimal::is_digit(*it)) {
      if (const char* e = number(width, 0x7fffffff, "the width is more than 2147483647")) {
        return {it, e};
      }
    }
    if (it != end && *it == '{')
      return {it, "a width or precision of a decimal amount is a number, not an argument"};
    if (it != end && (*it == ',' || *it == '_')) separator = *it++;
    if (it != end && (*it == ',' || *it == '_'))
      return {it, "one grouping separator only in the format of a decimal amount"};
    if (it != end && *it == '.') {
      ++it;
      if (it != end && *it == '{')
        return {it, "a width or precision of a decimal amount is a number, not an argument"};
      if (it == end || !decimal::is_digit(*it)) return {it, "a precision expected after the point"};
      if (const char* e = number(aft, 255, "the precision is more than 255 places")) return {it, e};
    }
    if (it != end && *it == 'L') {
      if (separator != 0)
        return {it, "L takes the locale's grouping: no separator of the format with it"};
      localized = true;
      ++it;
    }
    if (it != end && *it == 'f') {
      ++it;
    } else if (it != end && *it == 'e') {
      ++it;
      exp = 3;
      if (it != end && decimal::is_digit(*it)) {
        if (const char* e = number(exp, 255, "the exponent width is more than 255 characters"))
          return {it, e};
        if (exp == 0) return {it, "an exponent of at least one character expected"};
      }
    }
    if (it == end || *it == '}') return {it, nullptr};
    switch (*it) {
      case 'f':
      case 'e':
        return {it, "one type only in the format of a decimal amount"};
      case '#':
        return {it, "a decimal amount has no alternate form (#)"};
      case '=':
        return {it, "the aligns of a decimal amount are <, > and ^"};
      case ',':
      case '_':
        return {it, "a grouping separator comes after the width, before the precision"};
      case '.':
        return {it, "the precision comes before L and the type"};
      case 'L':
        return {it, "L comes before the type"};
      case '+':
      case '-':
      case ' ':
        return {it, "the sign comes after the align, before the width"};
      default:
        break;
    }
    if (decimal::is_digit(*it))
      return {it, "the width comes before the grouping and the precision"};
    return {it, "the types of a decimal amount are f and e"};
  }

  // The most characters of the digits of a value of T: every digit, the point, 255 places, the
  // exponent, rounding's carry.
  template <class T>
  static constexpr std::size_t room = 2 + detail::image_room(detail::count_digits<typename T::rep>,
                                                             T::scale, 0, 255, 255);

  // The digits of |x| in this format, with the point and any exponent but no sign, written in
  // image (room<T> characters); gives where they start in image and their length, and whether
  // x is below zero (a rounded zero keeps its sign), a minus then just before them.
  struct digits_text {
    const char* text;
    int size;
    bool minus;
  };
  template <class T>
  digits_text set_digits(T x, char* image) const {
    const auto count = x.count();
    if (aft == 0) return set_unit_digits(count, T::scale, image);
    const int a = aft < 0 ? T::aft : aft;
    if (exp == 0 && a == T::aft) {
      // The type's own layout, known at compile time: the inline image of to_chars.
      using own = detail::type_image<typename T::rep, T::scale, 0, T::aft>;
      const auto u = own::magnitude(count);
      const bool minus = count < 0;
      const std::size_t size = own::length(u, minus);
      own::write(u, minus, image, size);
      return {image + minus, static_cast<int>(size) - minus, minus};
    }
    int n = 0;
    if constexpr (sizeof(count) == 4) {
      if (exp == 0 && T::scale >= 0 && T::scale <= 9) {
        // The type's own places, the common case, are a layout known at compile time.
        if (a == T::aft) {
          decimal::image_fast::set_plain(count, image, n, T::scale, decimal::layout{0, T::aft, 0});
        } else {
          decimal::image_fast::set_plain(count, image, n, T::scale, decimal::layout{0, a, 0});
        }
      } else {
        n = detail::write_image(count, T::scale, 0, a, exp, image);
      }
    } else {
      n = detail::write_image(count, T::scale, 0, a, exp, image);
    }
    const bool minus = image[0] == '-';
    return {image + minus, n - minus, minus};
  }

  // Writes x in this format to out, with the marks given (the point, and the grouping of the
  // format or of the locale); emit(out, p, n) hands n characters at p on and gives the next out.
  template <class T, class Out, class Emit>
  Out write(T x, Out out, Emit emit, const number_marks& marks) const {
    char image[room<T>];
    return write_digits(set_digits(x, image), out, emit, marks);
  }

  // The pass that writes digits made elsewhere (by set_digits, or by a formatter of another
  // type in the same form) under this format: fill, sign, zeros, groups, the point, the rest.
  template <class Out, class Emit>
  Out write_digits(digits_text d, Out out, Emit emit, const number_marks& marks) const {
    const char sign_char = d.minus ? '-' : sign == '+' ? '+' : sign == ' ' ? ' ' : 0;
    const int sign_size = sign_char != 0 ? 1 : 0;
    if (marks.separator == 0 && marks.point == '.') {
      // No groups: the image as it is, a minus included, when there is nothing to pad.
      if (width <= d.size + sign_size && (d.minus || sign_char == 0))
        return emit(out, d.text - sign_size, static_cast<std::size_t>(d.size + sign_size));
      // A field that fits a line is laid out whole, its fill or zeros by memset, and handed on
      // in one piece.
      if (width <= 128 && fill_size == 1) {
        char field[256];
        const bool zero_pad = zeros && !explicit_align;
        const int body = sign_size + d.size;
        const int pad = width > body ? width - body : 0;
        const int before = zero_pad || align == '>' ? pad : align == '^' ? pad / 2 : 0;
        char* q = field;
        if (zero_pad) {
          if (sign_size != 0) *q++ = sign_char;
          std::memset(q, '0', static_cast<std::size_t>(pad));
          q += pad;
        } else {
          std::memset(q, fill[0], static_cast<std::size_t>(before));
          q += before;
          if (sign_size != 0) *q++ = sign_char;
        }
        std::memcpy(q, d.text, static_cast<std::size_t>(d.size));
        q += d.size;
        if (!zero_pad) {
          std::memset(q, fill[0], static_cast<std::size_t>(pad - before));
          q += pad - before;
        }
        return emit(out, field, static_cast<std::size_t>(q - field));
      }
    }
    // The digits before the point (or the exponent), and the rest.
    int whole = 0;
    while (whole < d.size && decimal::is_digit(d.text[whole])) ++whole;
    const long long rest = d.size - whole;
    const std::string_view grouping = marks.separator != 0 ? marks.grouping : std::string_view{};
    // The digits before the point, zeros before them when zero padding asks for some: the least
    // number whose grouped text reaches what the width leaves them.
    const bool zero_pad = zeros && !explicit_align;
    const long long goal = zero_pad ? width - sign_size - rest : 0;
    const auto grouped_size = [&](long long n) {
      return n + detail::digit_groups(n, grouping).separators();
    };
    long long digits = whole;
    if (grouped_size(digits) < goal) {
      long long low = digits;
      long long high = goal;  // grouped_size(n) >= n
      while (low + 1 < high) {
        const long long mid = low + (high - low) / 2;
        (grouped_size(mid) < goal ? low : high) = mid;
      }
      digits = high;
    }
    const detail::digit_groups groups(digits, grouping);
    const long long size = sign_size + digits + groups.separators() + rest;
    const long long pad = width > size ? width - size : 0;
    const long long before = align == '<' ? 0 : align == '^' ? pad / 2 : pad;

    detail::field_sink<Out, Emit> sink(out, emit);
    sink.fill(fill, fill_size, before);
    if (sign_char != 0) sink.put(&sign_char, 1);
    // The digits before the point, the zeros first, in their groups from the left.
    const long long zero_digits = digits - whole;
    long long at = 0;
    const auto put_digits = [&](long long k) {
      if (at < zero_digits) {
        const long long z = k < zero_digits - at ? k : zero_digits - at;
        sink.fill('0', z);
        at += z;
        k -= z;
      }
      sink.put(d.text + (at - zero_digits), static_cast<std::size_t>(k));
      at += k;
    };
    put_digits(groups.lead);
    for (long long g = 0; g < groups.repeats; ++g) {
      sink.put(&marks.separator, 1);
      put_digits(groups.repeat_size);
    }
    for (int g = groups.explicit_groups - 1; g >= 0; --g) {
      sink.put(&marks.separator, 1);
      put_digits(groups.first[g]);
    }
    if (rest > 0) {
      const char* tail = d.text + whole;
      if (*tail == '.' && marks.point != '.') {
        sink.put(&marks.point, 1);
        sink.put(tail + 1, static_cast<std::size_t>(rest - 1));
      } else {
        sink.put(tail, static_cast<std::size_t>(rest));
      }
    }
    sink.fill(fill, fill_size, pad - before);
    return sink.finish();
  }

  // The image of x in this format before padding, its sign included, written at image (room<T>
  // characters); gives its length. For the formatters of other types, with pad.
  template <class T>
  int set_image(T x, char* image) const {
    const digits_text d = set_digits(x, image + 1);
    const char sign_char = d.minus ? '-' : sign == '+' ? '+' : sign == ' ' ? ' ' : 0;
    const int sign_size = sign_char != 0 ? 1 : 0;
    if (sign_char != 0) image[0] = sign_char;
    std::memmove(image + sign_size, d.text, static_cast<std::size_t>(d.size));
    return sign_size + d.size;
  }

  // Writes an image of n characters with its sign first, as set_image makes it (or a
  // formatter of another type in the same form), under this format to the output iterator out.
  template <class Out>
  Out pad(const char* image, int n, Out out) const {
    const bool signed_image = n > 0 && (image[0] == '-' || image[0] == '+' || image[0] == ' ');
    // The sign written is the format's again: '-' for a minus, the format's for the rest.
    const digits_text d{image + signed_image, n - signed_image, signed_image && image[0] == '-'};
    return write_digits(
        d, out,
        [](Out o, const char* p, std::size_t k) {
          for (std::size_t i = 0; i < k; ++i) *o++ = p[i];
          return o;
        },
        own_marks());
  }

  // The marks of this format where it takes no locale: the point, and the separator of its
  // grouping in groups of three.
  constexpr number_marks own_marks() const { return {'.', separator, "\3"}; }

  // Writes x in this format, without a locale, to an output iterator out.
  template <class T, class Out>
  Out write(T x, Out out) const {
    return write(
        x, out,
        [](Out o, const char* p, std::size_t n) {
          for (std::size_t i = 0; i < n; ++i) *o++ = p[i];
          return o;
        },
        own_marks());
  }

 private:
  // The digits of |count| * 10^-scale rounded to the unit, half away from zero, at image, in the
  // plain form or, with an exponent, rounded to one digit: no point, no places.
  template <class Rep>
  digits_text set_unit_digits(Rep count, int scale, char* text) const {
    const bool minus = count < 0;
    // The minus goes before the digits, as in every image.
    text[0] = '-';
    char* const image = text + 1;
    const std::uint64_t m =
        minus ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
    const auto half_up = [](std::uint64_t v, int places) {
      // v / 10^places, a remainder of half a unit or more carrying one in.
      if (places > decimal::max_power_of_ten) return std::uint64_t{0};
      const std::uint64_t unit = decimal::powers_of_ten[static_cast<std::size_t>(places)];
      const std::uint64_t q = v / unit;
      const std::uint64_t r = v - q * unit;
      return q + (r >= unit - r && r > 0 ? 1 : 0);
    };
    const auto set_number = [](std::uint64_t v, char* to) {
      const int k = decimal::image_fast::digit_count(v);
      for (int i = k - 1; i >= 0; --i, v /= 10) to[i] = static_cast<char>('0' + v % 10);
      return k;
    };
    int n = 0;
    if (exp == 0) {
      if (scale > 0) {
        n = set_number(half_up(m, scale), image);
      } else {
        n = set_number(m, image);
        if (m != 0)
          for (int k = 0; k < -scale; ++k) image[n++] = '0';
      }
      return {image, n, minus};
    }
    // One digit: the first of m rounded at its second, its power the exponent.
    int first = 0;
    long long power = 0;
    if (m != 0) {
      const int k = decimal::image_fast::digit_count(m);
      first = static_cast<int>(half_up(m, k - 1));
      power = static_cast<long long>(k) - 1 - scale;
      if (first == 10) {
        first = 1;
        ++power;
      }
    }
    image[n++] = static_cast<char>('0' + first);
    image[n++] = 'E';
    image[n++] = power < 0 ? '-' : '+';
    const std::uint64_t e = static_cast<std::uint64_t>(power < 0 ? -power : power);
    const int e_digits = decimal::image_fast::digit_count(e);
    for (int k = e_digits; k < exp - 1; ++k) image[n++] = '0';
    n += set_number(e, image + n);
    return {image, n, minus};
  }
};

}  // namespace coinfold::money
