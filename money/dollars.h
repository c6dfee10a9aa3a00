// Decimal fixed-point types held as scaled 32- or 64-bit integers, their
// comparisons, their text and its parse, and the money type dollars.
#pragma once

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <version>

#include <coinfold/runtime/exceptions.h>

namespace coinfold::money {

// A place in the source. As the default of a parameter, current() is the
// caller's file and line.
#if defined(__cpp_lib_source_location)
using source_place = std::source_location;
#else
// A standard library without std::source_location for this compiler (clang
// before 15 with libstdc++): the builtins it would rest on give the same.
struct source_place {
  static constexpr source_place current(const char* file = __builtin_FILE(),
                                        unsigned line = __builtin_LINE()) noexcept {
    source_place p;
    p.file_ = file;
    p.line_ = line;
    return p;
  }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr unsigned line() const noexcept { return line_; }

 private:
  const char* file_ = "";
  unsigned line_ = 0;
};
#endif

// Where a checked store happens; it names the check in its failure message.
struct site {
  const char* file;
  int line;

  // A place in the source: its file name without the directories (they
  // depend on where the program was built), and its line.
  static constexpr site from(const source_place& where) noexcept {
    const char* file = where.file_name();
    for (const char* p = file; *p != '\0'; ++p)
      if (*p == '/' || *p == '\\') file = p + 1;
    return {file, static_cast<int>(where.line())};
  }
};

// The count, in units of 10^-scale, of the one literal that text holds, for
// parse below; a count outside first .. last fails with the message naming
// instance.
std::int32_t parse_count(std::string_view text, int scale, std::int32_t first, std::int32_t last,
                         site instance);
std::int64_t parse_count(std::string_view text, int scale, std::int64_t first, std::int64_t last,
                         site instance);

// The two representations a decimal fixed-point type may have.
template <class Rep>
concept fixed_decimal_rep = std::same_as<Rep, std::int32_t> || std::same_as<Rep, std::int64_t>;

// A value is a count of units of 10^-Scale in First .. Last, held in Rep.
// Fore and Aft are the text layout the type needs. Arithmetic gives plain
// counts; only a store checks the range.
template <fixed_decimal_rep Rep, int Scale, Rep First, Rep Last, int Fore, int Aft>
class basic_fixed_decimal {
  static_assert(First <= Last);
  static_assert(Fore >= 0 && Fore <= 255 && Aft >= 0 && Aft <= 255, "Fore and Aft are widths");

 public:
  using rep = Rep;
  static constexpr int scale = Scale;
  static constexpr rep first = First;
  static constexpr rep last = Last;
  static constexpr int fore = Fore;
  static constexpr int aft = Aft;

  constexpr basic_fixed_decimal() noexcept = default;

  // A literal: its count is fixed before the program runs.
  static consteval basic_fixed_decimal literal(rep count) {
    if (count < First || count > Last) throw "literal out of the type's range";
    return basic_fixed_decimal(count);
  }

  constexpr rep count() const noexcept { return count_; }

  // The range-checked store: the value is tested before it is stored, and a
  // failed test leaves the object as it was. A failed test raises
  // constraint_error "file:line range check failed" naming where; the form
  // without a site names the caller's own file and line.
  void store(rep value, site where) {
    if (value < First || value > Last) runtime::rcheck_12(where.file, where.line);
    count_ = value;
  }
  void store(rep value, source_place where = source_place::current()) {
    if (value < First || value > Last) range_check_failed(where);
    count_ = value;
  }

  // A value of the type from a run-time count, with the same check.
  static basic_fixed_decimal checked(rep value, site where) {
    basic_fixed_decimal d;
    d.store(value, where);
    return d;
  }
  static basic_fixed_decimal checked(rep value, source_place where = source_place::current()) {
    basic_fixed_decimal d;
    d.store(value, where);
    return d;
  }

  // The value of a whole text: one literal, read as decimal input reads a
  // string, with nothing but blanks (spaces and horizontal tabs) before or
  // after it. It fails, checking in this order, with:
  //   end_error "a-tigeau:452"   the text is empty or all blanks;
  //   data_error "a-tideau:121"  it does not begin with a literal, or the
  //                              literal's value does not fit the count's
  //                              word ("a-tideau:145" for a 64-bit count);
  //   data_error "a-tigeau:64"   anything but blanks follows the literal
  //                              (a line terminator is not a blank), as in
  //                              a field of the text's own width;
  //   data_error "a-tideio:90 instantiated at <file>:<line>"
  //                              the value lies outside the type's range.
  // The place named is the caller's, or the site given.
  static basic_fixed_decimal parse(std::string_view text, site instance) {
    return basic_fixed_decimal(parse_count(text, Scale, First, Last, instance));
  }
  static basic_fixed_decimal parse(std::string_view text,
                                   source_place where = source_place::current()) {
    return parse(text, site::from(where));
  }

  // Two values of one type compare as their counts.
  friend constexpr bool operator==(basic_fixed_decimal, basic_fixed_decimal) noexcept = default;
  friend constexpr std::strong_ordering operator<=>(basic_fixed_decimal,
                                                    basic_fixed_decimal) noexcept = default;

 private:
  constexpr explicit basic_fixed_decimal(rep count) noexcept : count_(count) {}
  // The file name is cut to its last part only when the check has failed.
  [[noreturn]] static void range_check_failed(const source_place& where) {
    const site at = site::from(where);
    runtime::rcheck_12(at.file, at.line);
  }
  rep count_ = First;
};

// The types with a 32-bit count, and their 64-bit twins.
template <int Scale, std::int32_t First, std::int32_t Last, int Fore, int Aft>
using fixed_decimal = basic_fixed_decimal<std::int32_t, Scale, First, Last, Fore, Aft>;
template <int Scale, std::int64_t First, std::int64_t Last, int Fore, int Aft>
using fixed_decimal_64 = basic_fixed_decimal<std::int64_t, Scale, First, Last, Fore, Aft>;

// The sum of two counts, in the representation's word: no overflow check
// (the sum wraps). Two valid dollars cannot overflow it.
template <class R, int S, R F, R L, int Fo, int A>
constexpr R operator+(basic_fixed_decimal<R, S, F, L, Fo, A> a,
                      basic_fixed_decimal<R, S, F, L, Fo, A> b) noexcept {
  using unsigned_rep = std::make_unsigned_t<R>;
  return static_cast<R>(static_cast<unsigned_rep>(a.count()) +
                        static_cast<unsigned_rep>(b.count()));
}

// The widths of a text layout, 0 .. 255.
inline constexpr int width_last = 255;

// The exact image of count * 10^-scale laid out by fore, aft and exp (each
// 0 .. width_last), as the decimal field output writes it.
std::string decimal_text(std::int32_t count, int scale, int fore, int aft, int exp);
std::string decimal_text(std::int64_t count, int scale, int fore, int aft, int exp);

// Room for the text of every layout with widths 0 .. width_last at a Scale above -480.
inline constexpr std::size_t text_room = 768;

// The same text written into to, without a string: its length, or 0 with to untouched when
// the text is longer than to.
std::size_t decimal_text(std::span<char> to, std::int32_t count, int scale, int fore, int aft,
                         int exp);
std::size_t decimal_text(std::span<char> to, std::int64_t count, int scale, int fore, int aft,
                         int exp);

// The text of a value in its type's own layout: Fore and Aft of the type,
// no exponent ("   3000.00" for dollars).
template <class R, int S, R F, R L, int Fo, int A>
std::string to_string(basic_fixed_decimal<R, S, F, L, Fo, A> x) {
  return decimal_text(x.count(), S, Fo, A, 0);
}

// The text of a value with the layout given: fore characters at least
// before the point, aft digits after it (0 gives one) and, when exp is not
// 0, an exponent of at least exp characters after the "E". A width outside
// 0 .. width_last fails the range check at the caller's place.
template <class R, int S, R F, R L, int Fo, int A>
std::string to_string(basic_fixed_decimal<R, S, F, L, Fo, A> x, int fore, int aft, int exp = 0,
                      source_place where = source_place::current()) {
  const auto outside = [](int width) { return width < 0 || width > width_last; };
  if (outside(fore) || outside(aft) || outside(exp)) {
    const site at = site::from(where);
    runtime::rcheck_12(at.file, at.line);
  }
  return decimal_text(x.count(), S, fore, aft, exp);
}

// 0.00 .. 100_000.00 in hundredths.
using dollars = fixed_decimal<2, 0, 10'000'000, 7, 2>;

}  // namespace coinfold::money
