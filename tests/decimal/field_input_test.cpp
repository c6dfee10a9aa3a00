// Decimal fields read from real text files (regular files and pipes) and
// from strings, and the range of layout values.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <coinfold/decimal/decimal_aux.h>
#include <coinfold/decimal/internal/float_aux.h>
#include <coinfold/decimal/internal/generic_aux.h>
#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/io_exceptions.h>
#include <coinfold/text_io/internal/field_access.h>
#include <coinfold/text_io/text_io.h>
#include "tests/support/allocation_count.h"
#include "tests/support/failure.h"
#include "tests/support/input_file.h"
#include "tests/support/process.h"

namespace {

namespace rt = coinfold::runtime;
namespace tio = coinfold::text_io;
using namespace coinfold::decimal;

using coinfold::testing::source;
using input = coinfold::testing::input_file;

// A value, or the failure with its message.
struct expected {
  // Fixed-point amount at the scale of the read, so at scale 2 the text 12.5 is 1250.
  std::int64_t value = 0;
  // Null means the read must succeed; check branches on this pointer alone, and message is
  // compared only when it is set.
  rt::exception_id failure = nullptr;
  const char* message = "";
};

// Builds an expected success with a null failure, which sends check down its value branch.
expected ok(std::int64_t v) {
  return {v, nullptr, ""};
}
// Builds an expected failure; the value stays 0 and is not compared, because check looks only at
// the identity and message.
expected fails(rt::exception_id id, const char* message) {
  return {0, id, message};
}

// Runs get exactly once on either branch. That matters because each call consumes input from the
// file, so a second call would see a different field.
template <class F>
void check(F&& get, const expected& e) {
  if (e.failure) {
    EXPECT_FAILURE(get(), e.failure, e.message);
  } else {
    // A marker that none of the tables expects as a value. If get raises, v keeps it and the
    // comparison below fails as well.
    std::int64_t v = -12345;
    EXPECT_NO_THROW(v = get());
    EXPECT_EQ(v, e.value);
  }
}

// One read and the state that it must leave behind. The tests check the state after failures too,
// since a refused field still consumes characters and moves the counters.
struct file_case {
  const char* label;
  std::string text;
  // Width of the field in characters; 0 selects free format, which skips blanks and line ends
  // first and then takes as much as looks like a literal.
  int width;
  expected result;
  // Text still unread after the call, which shows exactly where the loaders or the fixed field
  // stopped.
  std::string rest;
  // Counters after the call, both starting at 1: a field that took n characters of the first line
  // leaves column n + 1.
  int line, col;
};

const file_case file_cases[] = {
    // Free format.
    {"blanks then the amount", "   3000.00\n", 0, ok(300'000), "\n", 1, 11},
    {"letters stay in the file", "3000.00abc", 0, ok(300'000), "abc", 1, 8},
    {"based", "16#BB8#", 0, ok(300'000), "", 1, 8},
    {"based with a point first", "16#.8#", 0, ok(50), "", 1, 7},
    {"based with colons", "16:bb8: ", 0, ok(300'000), " ", 1, 8},
    {"based with an exponent", "2#1011#e1;", 0, ok(2200), ";", 1, 10},
    {"exponent without digits", "1.5E 7", 0, fails(&rt::data_error, "a-tigeau:59"), " 7", 1, 5},
    {"exponent sign without digits", "1.5E+\n", 0, fails(&rt::data_error, "a-tigeau:59"), "\n", 1,
     6},
    {"exponent", "3.0E3x", 0, ok(300'000), "x", 1, 6},
    {"negative exponent", "12.5e-1\n", 0, ok(125), "\n", 1, 8},
    {"nothing loaded", "abc", 0, fails(&rt::constraint_error, "s-valuti:224 explicit raise"), "abc",
     1, 1},
    {"across blanks and lines", " \n\t\n  12.5\n", 0, ok(1250), "\n", 3, 7},
    {"sign", "-0.01 ", 0, ok(-1), " ", 1, 6},
    {"lone sign", "+ 1", 0, fails(&rt::constraint_error, "s-valuti:259 explicit raise"), " 1", 1,
     2},
    {"underscores", "1_000.5\n", 0, ok(100'050), "\n", 1, 8},
    {"two underscores", "1__0", 0, fails(&rt::constraint_error, "s-valuti:311 explicit raise"),
     "_0", 1, 3},
    {"point first", ".5;", 0, ok(50), ";", 1, 3},
    {"point alone", ".x", 0, fails(&rt::constraint_error, "s-valrea:186 explicit raise"), "x", 1,
     2},
    {"end of file", "  \n ", 0, fails(&rt::end_error, "a-textio:409"), "", 2, 2},
    {"empty file", "", 0, fails(&rt::end_error, "a-textio:409"), "", 1, 1},
    // Fixed fields.
    {"field of 10", "   3000.00XYZ", 10, ok(300'000), "XYZ", 1, 11},
    {"field of 9 with a letter", "3000.00 x", 9, fails(&rt::data_error, "a-tigeau:64"), "", 1, 10},
    {"field of 8", "3000.00 x", 8, ok(300'000), "x", 1, 9},
    {"field ended by the line", "3000\n", 10, ok(300'000), "\n", 1, 5},
    {"field ended by the file", "3000", 10, ok(300'000), "", 1, 5},
    {"blanks after the literal", "12\t  9", 5, ok(1200), "9", 1, 6},
    {"two numbers in a field", " 12 34", 6, fails(&rt::data_error, "a-tigeau:64"), "", 1, 7},
    {"field not a literal", "ab", 2, fails(&rt::constraint_error, "s-valrea:186 explicit raise"),
     "", 1, 3},
    {"field of blanks", "     \n", 5, fails(&rt::constraint_error, "s-valuti:224 explicit raise"),
     "\n", 1, 6},
    {"field at a line end", "\n12", 5, fails(&rt::constraint_error, "s-valuti:224 explicit raise"),
     "\n12", 1, 1},
    {"field at the end of the file", "", 3,
     fails(&rt::constraint_error, "s-valuti:224 explicit raise"), "", 1, 1},
    {"field of 255", std::string(250, ' ') + "1.255", 255, ok(126), "", 1, 256},
    // Free format: where each loader step stops.
    {"minus then point", "-.5;", 0, ok(-50), ";", 1, 4},
    {"point last", "5.x", 0, ok(500), "x", 1, 3},
    {"based with a point inside", "16#A.8#;", 0, ok(1050), ";", 1, 8},
    {"base character without digits", "16#G", 0, fails(&rt::data_error, "a-tigeau:59"), "G", 1, 4},
    {"based without its closing character", "16#1 ", 0,
     fails(&rt::constraint_error, "s-valrea:272 explicit raise"), " ", 1, 5},
    {"exponent minus without digits", "1E-;", 0, fails(&rt::data_error, "a-tigeau:59"), ";", 1, 4},
    {"exponent with an underscore", "1E0_1 ", 0, ok(1000), " ", 1, 6},
    {"lone minus", "- 5", 0, fails(&rt::constraint_error, "s-valuti:248 explicit raise"), " 5", 1,
     2},
    {"sign and point without digits", "-. ", 0,
     fails(&rt::constraint_error, "s-valrea:186 explicit raise"), " ", 1, 3},
    {"underscore before the point", "1_.5", 0,
     fails(&rt::constraint_error, "s-valuti:326 explicit raise"), "", 1, 5},
    {"a point ends the digits after the point", "1.5.2", 0, ok(150), ".2", 1, 4},
    // Fixed fields.
    {"tab before the literal", "\t12", 3, ok(1200), "", 1, 4},
    {"a 12 inside the field is no blank", "1\f2 ", 3, fails(&rt::data_error, "a-tigeau:64"), " ", 1,
     4},
    {"field ended by the line, more after it", "12\n34", 5, ok(1200), "\n34", 1, 3},
    {"field of 1", "7x", 1, ok(700), "x", 1, 2},
    {"field cut inside the literal", "12.345", 4, ok(1230), "45", 1, 5},
};

// Runs the whole table against three kinds of source, because the way characters arrive must not
// change the value, the failure, the remaining text or the counters.
TEST(FieldInput, FilesAndPipes) {
  for (source kind : {source::regular, source::pipe, source::unbuffered}) {
    for (const auto& c : file_cases) {
      SCOPED_TRACE(std::string(c.label) + (kind == source::pipe         ? " (pipe)"
                                           : kind == source::unbuffered ? " (unbuffered)"
                                                                        : " (file)"));
      // Each get needs its own input, since the first one would have consumed the field. Both
      // share one expected result, so the table holds only amounts and failures that are the same
      // for the two.
      for (bool wide : {false, true}) {
        input in(kind, c.text);
        if (wide)
          check([&] { return get_lld(in.file, c.width, 2); }, c.result);
        else
          check([&] { return get_dec(in.file, c.width, 2); }, c.result);
        // The counters are compared after rest() has drained the file, so this order relies on
        // rest() leaving line and col as the field left them.
        EXPECT_EQ(in.rest(), c.rest);
        EXPECT_EQ(tio::line(in.file), c.line);
        EXPECT_EQ(tio::col(in.file), c.col);
      }
    }
  }
}

// Field input started with the line or column at count_last - 1: the
// blank skip and the loaders count up to count_last, and the character
// past it is taken but fails with the counters as they were, on the
// buffered path as on the character steps.
TEST(FieldInput, CountsStopAtCountLast) {
  // The starting counts are written relative to the limit: near is one below it, so near - 2
  // leaves room for exactly three more characters.
  constexpr tio::count last = tio::count_last;
  constexpr tio::count near = tio::count_last - 1;
  const expected overflow = fails(&rt::layout_error, "count overflow");
  const struct {
    const char* label;
    std::string text;
    int width;
    tio::count line, col;
    expected result;
    std::string rest;
    // Counters after the call. On overflow the counter stays at count_last although the character
    // that broke the limit is gone from the file.
    tio::count line_after, col_after;
  } cases[] = {
      {"blanks up to the last column", "  5 ", 0, 1, near - 2, ok(500), " ", 1, last},
      {"blanks past the last column", "   5 ", 0, 1, near - 2, overflow, " ", 1, last},
      {"more blanks past the last column", "     5 ", 0, 1, near - 2, overflow, " 5 ", 1, last},
      {"a literal past the last column", "12 ", 0, 1, near, overflow, " ", 1, last},
      {"the skip ends at the last column", " x", 0, 1, near,
       fails(&rt::constraint_error, "s-valuti:224 explicit raise"), "x", 1, last},
      {"line terminators past the last line", "\n\n5", 0, near, 4, overflow, "5", last, 1},
      {"a line terminator up to the last line", " \n 5 ", 0, near, 4, ok(500), " ", last, 3},
      {"a fixed field past the last column", "12345", 3, 1, near - 1, overflow, "45", 1, last},
      {"a fixed field up to the last column", "12345", 2, 1, near - 1, ok(1200), "345", 1, last},
  };
  // In the table, "   5 " starting at near - 2 uses its three blanks to reach the last column; the
  // 5 is then taken but cannot be counted, so only the final blank remains. With five blanks the
  // fourth one fails, leaving " 5 ". For "12345" at width 3 from near - 1, the 1 and 2 are counted
  // and the 3 is lost, leaving "45".
  for (source kind : {source::regular, source::pipe, source::unbuffered}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.label) + (kind == source::pipe         ? " (pipe)"
                                           : kind == source::unbuffered ? " (unbuffered)"
                                                                        : " (file)"));
      input in(kind, c.text);
      // The counters are set directly in the control block, as reaching these counts by reading
      // would need an enormous file.
      in.file->line = c.line;
      in.file->col = c.col;
      check([&] { return get_dec(in.file, c.width, 2); }, c.result);
      EXPECT_EQ(tio::line(in.file), c.line_after);
      EXPECT_EQ(tio::col(in.file), c.col_after);
      EXPECT_EQ(in.rest(), c.rest);
    }
  }
}

// Several gets share one file, so each must leave the counters and the position ready for the
// next. Pipes are left out because the text holds a page terminator, which counts as one only on a
// regular file.
TEST(FieldInput, SuccessiveFieldsKeepTheLayout) {
  for (source kind : {source::regular, source::unbuffered}) {
    SCOPED_TRACE(kind == source::unbuffered ? "unbuffered" : "buffered");
    input in(kind, "  1.00  2.50\n-3\n\n 16#FF#\f\n 7 ");
    // Two blanks and four characters move the column from 1 to 7; the next field adds six more and
    // reaches 13.
    EXPECT_EQ(get_dec(in.file, 0, 2), 100);
    EXPECT_EQ(tio::col(in.file), 7);
    EXPECT_EQ(get_dec(in.file, 0, 2), 250);
    EXPECT_EQ(tio::col(in.file), 13);
    EXPECT_EQ(get_dec(in.file, 0, 2), -300);
    EXPECT_EQ(tio::line(in.file), 2);
    EXPECT_EQ(get_dec(in.file, 0, 0), 255);
    EXPECT_EQ(tio::line(in.file), 4);
    EXPECT_EQ(tio::col(in.file), 8);
    // A page terminator between fields.
    EXPECT_EQ(get_dec(in.file, 0, 2), 700);
    EXPECT_EQ(tio::page(in.file), 2);
    EXPECT_EQ(tio::line(in.file), 2);
    EXPECT_EQ(tio::col(in.file), 3);
    // Only a blank is left, so the skip runs into the end of the file before it finds a field.
    EXPECT_FAILURE(get_dec(in.file, 0, 2), &rt::end_error, "a-textio:409");
  }
}

// Amounts that need more than 32 bits, among them an exponent form: -9e15 at scale 2 is -9 times
// 10 to the 17th, still inside the 64-bit range.
TEST(FieldInput, WideValues) {
  input in(source::regular, "1234567890123.45 -9e15");
  EXPECT_EQ(get_lld(in.file, 0, 2), 123'456'789'012'345);
  EXPECT_EQ(get_lld(in.file, 0, 2), -900'000'000'000'000'000);
}

TEST(FieldInput, FileStateFailures) {
  // A null control block stands for a file that is not open. Both a free and a fixed width are
  // tried, since the state must be checked before the two paths part.
  tio::text_afcb* closed = nullptr;
  EXPECT_FAILURE(get_dec(closed, 0, 2), &rt::status_error, "s-fileio:174");
  EXPECT_FAILURE(get_lld(closed, 5, 2), &rt::status_error, "s-fileio:174");
  coinfold::testing::temp_dir dir;
  tio::text_afcb* out = nullptr;
  tio::open(out, tio::out_file, std::fopen(dir.file("o.txt").c_str(), "w"));
  // The file is open but for output, so the failure is a mode error instead of a status error,
  // again on both the free and the fixed path.
  EXPECT_FAILURE(get_dec(out, 0, 2), &rt::mode_error, "s-fileio:176");
  EXPECT_FAILURE(get_dec(out, 3, 2), &rt::mode_error, "s-fileio:176");
  tio::close(out);

  input in(source::regular, "\n12");
  // Sets by hand the state in which a line terminator has already been taken by look-ahead. The
  // fixed field is then refused before it reads anything, so the whole text is still there.
  in.file->before_lm = true;
  EXPECT_FAILURE(get_dec(in.file, 4, 2), &rt::data_error, "a-tigeau:369");
  EXPECT_EQ(in.rest(), "\n12");
}

// Fields after look-ahead: a line terminator (and page terminator) that
// end_of_file took is passed by the free-format skip and counted, and a fixed
// field in front of it is refused.
TEST(FieldInput, AfterEndOfFileTookTheTerminators) {
  for (source kind : {source::regular, source::pipe, source::unbuffered}) {
    SCOPED_TRACE(kind == source::pipe ? "pipe" : "file");
    input in(kind, "12\n34\n\f5");
    EXPECT_EQ(get_dec(in.file, 0, 2), 1200);
    // Finding out that more text follows means taking the terminator after 12, which leaves it
    // pending in the control block.
    EXPECT_FALSE(tio::end_of_file(in.file));
    EXPECT_FAILURE(get_dec(in.file, 2, 2), &rt::data_error, "a-tigeau:369");
    EXPECT_EQ(get_dec(in.file, 0, 2), 3400);
    EXPECT_EQ(tio::line(in.file), 2);
    EXPECT_EQ(tio::col(in.file), 3);
    EXPECT_FALSE(tio::end_of_file(in.file));
    // The second look-ahead meets a line terminator followed by a 12. On a pipe only the line
    // terminator is taken; on a regular file both are, and the skip then counts them together.
    if (kind == source::pipe) {
      // The 12 is an ordinary character there: nothing is loaded.
      EXPECT_FAILURE(get_dec(in.file, 0, 2), &rt::constraint_error, "s-valuti:224 explicit raise");
      EXPECT_EQ(in.rest(), "\f5");
      EXPECT_EQ(tio::line(in.file), 3);
      EXPECT_EQ(tio::col(in.file), 1);
    } else {
      EXPECT_TRUE(in.file->before_lm_pm);
      EXPECT_EQ(get_dec(in.file, 0, 2), 500);
      EXPECT_EQ(tio::page(in.file), 2);
      EXPECT_EQ(tio::line(in.file), 1);
      EXPECT_EQ(tio::col(in.file), 2);
    }
  }
}

// A 12 before a free-format field: a page end on a regular file, an
// ordinary character on a pipe.
TEST(FieldInput, PageTerminatorBeforeAField) {
  for (source kind : {source::regular, source::pipe, source::unbuffered}) {
    SCOPED_TRACE(kind == source::pipe ? "pipe" : "file");
    input in(kind, " \f 5");
    // On a pipe the skip stops at the 12 after one blank, which gives column 2, and the character
    // stays in the file.
    if (kind == source::pipe) {
      EXPECT_FAILURE(get_dec(in.file, 0, 2), &rt::constraint_error, "s-valuti:224 explicit raise");
      EXPECT_EQ(tio::page(in.file), 1);
      EXPECT_EQ(tio::col(in.file), 2);
      EXPECT_EQ(in.rest(), "\f 5");
    } else {
      EXPECT_EQ(get_dec(in.file, 0, 2), 500);
      EXPECT_EQ(tio::page(in.file), 2);
      EXPECT_EQ(tio::line(in.file), 1);
      // A page end resets the line but not the column: the first blank gives 2, the page end
      // leaves it, the second blank gives 3 and the 5 gives 4.
      EXPECT_EQ(tio::col(in.file), 4);
    }
  }
}

// A numeral longer than the work buffer is taken whole and refused: keeping
// only part of it would read another number.
TEST(FieldInput, NumeralLongerThanTheBuffer) {
  // The shortest case has 256 characters, one more than fit; the others have 307 and 300.
  struct {
    const char* label;
    std::string text;
  } cases[] = {
      {"leading zeros", std::string(300, '0') + "1234.56"},
      {"300 digits", std::string(300, '9')},
      {"long fraction", "1." + std::string(254, '0')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    input in(source::pipe, c.text + " next");
    EXPECT_FAILURE(get_dec(in.file, 0, 2), &rt::data_error, "a-tigeau:59");
    // The loaders must go on consuming after the buffer is full, so the next get starts behind the
    // numeral and not in its middle. The column counts the characters that were dropped too.
    EXPECT_EQ(in.rest(), " next");
    EXPECT_EQ(tio::col(in.file), static_cast<int>(c.text.size()) + 1);
  }
  // 255 characters still fit.
  input in(source::regular, std::string(248, '0') + "1234.56");
  // 248 zeros and the seven characters of 1234.56 make 255, the longest numeral accepted, and the
  // leading zeros do not change the value.
  EXPECT_EQ(get_dec(in.file, 0, 2), 123'456);
}

// store_char counts each character in the column even when there is no room to store it. Here five
// characters are offered to a span of three.
TEST(FieldInput, StoreCharNeverPassesTheBuffer) {
  input in(source::regular, "");
  char buf[4] = {'-', '-', '-', '-'};
  // The span hides the fourth byte, which then acts as a guard: it must still hold its '-' at the
  // end.
  std::span<char> first3(buf, 3);
  // ptr is the index of the last character stored, so -1 means empty and ptr + 1 is the length.
  int ptr = -1;
  tio::field_reading reading(in.file);
  for (char ch : std::string_view("abcde")) store_char(reading, ch, first3, ptr);
  // ptr stops at the size of the span, one past its last valid index 2. That value marks an
  // overlong numeral, and it stays there however many more characters come.
  EXPECT_EQ(ptr, 3);
  EXPECT_EQ(std::string_view(buf, 4), "abc-");
  EXPECT_EQ(tio::col(in.file), 6);
}

// Drives the loaders one by one over a single text. Each stops in front of the first character
// that it does not accept, and loaded tells whether it took one.
TEST(FieldInput, Loaders) {
  input in(source::regular, "1_2__3 af_F_g+");
  char buf[255];
  int ptr = -1;
  bool loaded = false;
  tio::field_reading reading(in.file);
  load_digits(reading, buf, ptr, loaded);
  EXPECT_TRUE(loaded);
  // An underscore is taken only after a digit, so 1_2_ is loaded and the second underscore in a
  // row stays in the file.
  EXPECT_EQ(std::string_view(buf, static_cast<std::size_t>(ptr + 1)), "1_2_");
  // The single-character form takes the underscore that load_digits left, which lets the next
  // load_digits go on with the 3.
  load(reading, buf, ptr, '_', loaded);
  EXPECT_TRUE(loaded);
  load_digits(reading, buf, ptr, loaded);
  EXPECT_TRUE(loaded);
  // The two-character form accepts either letter. The next character is a blank, so nothing is
  // taken and ptr stays.
  load(reading, buf, ptr, 'x', 'y', loaded);
  EXPECT_FALSE(loaded);
  load(reading, buf, ptr, ' ');
  // Starts the buffer afresh, so the comparison below sees only the extended digits.
  ptr = -1;
  load_extended_digits(reading, buf, ptr, loaded);
  EXPECT_TRUE(loaded);
  // Hexadecimal letters of both cases are accepted, and g ends the run.
  EXPECT_EQ(std::string_view(buf, static_cast<std::size_t>(ptr + 1)), "af_F_");
  load_digits(reading, buf, ptr, loaded);
  EXPECT_FALSE(loaded);
  // nextc only looks, so getc after it returns the same g.
  EXPECT_EQ(coinfold::decimal::nextc(in.file), 'g');
  EXPECT_EQ(coinfold::decimal::getc(in.file), 'g');
}

struct string_case {
  const char* label;
  std::string_view text;
  expected result;
  // Index in the view of the last character used.
  int last;  // -99: left alone
};

// On an end error last is untouched. When the scan accepts no character of a literal, last is the
// index before the first nonblank, so "  x" gives 1 and "x" gives -1; when it gets further, last
// shows how far, as 12_ gives 2. Unlike in a file, an exponent without digits is no failure here:
// 1.5Ex is read as 1.5 and last stays on the 5.
const string_case string_cases[] = {
    {"blanks around", "  3000.00  ", ok(300'000), 8},
    {"letters after", "1.5Ex", ok(150), 2},
    {"based", "16#BB8#zz", ok(300'000), 6},
    {"tab before", "\t-0.01", ok(-1), 5},
    {"empty", "", fails(&rt::end_error, "a-tigeau:452"), -99},
    {"blanks only", " \t ", fails(&rt::end_error, "a-tigeau:452"), -99},
    {"not a literal", "x", fails(&rt::data_error, "a-tideau:121"), -1},
    {"not a literal after blanks", "  x", fails(&rt::data_error, "a-tideau:121"), 1},
    {"lone minus", "-", fails(&rt::data_error, "a-tideau:121"), -1},
    {"trailing underscore", "12_", fails(&rt::data_error, "a-tideau:121"), 2},
    {"bad base", " 17#1# ", fails(&rt::data_error, "a-tideau:121"), 5},
    {"exponent without digits", "1.5E", ok(150), 2},
    {"plus", "+5", ok(500), 1},
    {"line terminator after", "5\n", ok(500), 0},
    {"tab and blank before a letter", "\t x", fails(&rt::data_error, "a-tideau:121"), 1},
    {"minus last", " -", fails(&rt::data_error, "a-tideau:121"), 0},
    {"based without its closing character", "16#F", fails(&rt::data_error, "a-tideau:121"), -1},
    {"two underscores", "1__0", fails(&rt::data_error, "a-tideau:121"), 1},
};

TEST(FieldInput, Strings) {
  for (const auto& c : string_cases) {
    SCOPED_TRACE(c.label);
    for (bool wide : {false, true}) {
      int last = -99;
      expected e = c.result;
      // The two gets report a bad literal from different places, so only that message changes; the
      // end error has the same message in both.
      if (wide && e.failure == &rt::data_error) e.message = "a-tideau:145";
      if (wide)
        check([&] { return gets_lld(c.text, last, 2); }, e);
      else
        check([&] { return gets_dec(c.text, last, 2); }, e);
      EXPECT_EQ(last, c.last);
    }
  }
}

// Views into the middle of a longer string. The first ends just before the YY, and last must count
// from the start of the view: " 12.34" ends at index 5, though its last digit is at 7 in the whole
// string.
TEST(FieldInput, StringIndexIsIntoTheView) {
  const std::string whole = "XX 12.34YY   x Z";
  int last = -99;
  EXPECT_EQ(gets_dec(std::string_view(whole).substr(2, 6), last, 2), 1234);
  EXPECT_EQ(last, 5);
  EXPECT_FAILURE(gets_dec(std::string_view(whole).substr(10, 4), last, 2), &rt::data_error,
                 "a-tideau:121");
  EXPECT_EQ(last, 2);
  EXPECT_FAILURE(gets_dec(std::string_view(whole).substr(13, 1), last, 2), &rt::data_error,
                 "a-tideau:121");
  // The bad character is the first of the view, so last becomes -1; a caller must allow for that
  // before using it as an index.
  EXPECT_EQ(last, -1);
}

// Covers free and fixed fields, both integer sizes and strings. The file is set up before the
// first count is taken, so its own allocations do not matter.
TEST(FieldInput, NoHeap) {
  input in(source::regular, "  3000.00\n16#BB8# 1.5    7  1234567890123.45");
  const long before = coinfold::testing::allocation_count();
  std::int64_t sum = get_dec(in.file, 0, 2);
  sum += get_dec(in.file, 0, 2);
  // Width 6 takes " 1.5  ", leaving two blanks for the next field; width 4 then takes "  7 ".
  sum += get_dec(in.file, 6, 2);
  sum += get_dec(in.file, 4, 2);
  sum += get_lld(in.file, 0, 2);
  int last = 0;
  sum += gets_dec(" 12.5 ", last, 2);
  sum += gets_lld("7", last, 2);
  // The count is compared before the sum, and the sum shows that the reads really produced their
  // values.
  EXPECT_EQ(coinfold::testing::allocation_count(), before);
  EXPECT_EQ(sum, 300'000 * 2 + 150 + 700 + 123'456'789'012'345 + 1250 + 700);
}

// Layout values outside 0 .. 255 fail at the call that passes them, before
// anything is read or written.
TEST(FieldRange, EveryPutAndGetChecksAtTheCall) {
  // The expected message names the line of the call itself, so each call and its __LINE__ must
  // stay on one source line; that is why formatting is switched off around them.
  const std::string unit = "field_input_test:";
  coinfold::testing::temp_dir dir;
  const std::string path = dir.file("o.txt");
  tio::text_afcb* out = nullptr;
  tio::open(out, tio::out_file, std::fopen(path.c_str(), "w"));
  char to[8] = "1234567";
  int bad = -5;
  // clang-format off
  EXPECT_FAILURE(put_dec(out, 1, bad, 2, 0, 2), &rt::constraint_error, unit + std::to_string(__LINE__) + " range check failed");
  EXPECT_FAILURE(put_lld(out, 1, 2, 256, 0, 2), &rt::constraint_error, unit + std::to_string(__LINE__) + " range check failed");
  EXPECT_FAILURE(put_dec(out, 1, 2, 2, 2147483647, 2), &rt::constraint_error, unit + std::to_string(__LINE__) + " range check failed");
  EXPECT_FAILURE(puts_dec(to, 1, bad, 0, 2), &rt::constraint_error, unit + std::to_string(__LINE__) + " range check failed");
  EXPECT_FAILURE(puts_lld(to, 1, 2, -1, 2), &rt::constraint_error, unit + std::to_string(__LINE__) + " range check failed");
  // clang-format on
  tio::flush(out);
  // Flushed first, so that characters still held in the stream's buffer would show up in the file.
  EXPECT_EQ(coinfold::testing::read_file(path), "");
  EXPECT_EQ(tio::col(out), 1);
  EXPECT_EQ(std::string_view(to), "1234567");
  // The top of the range is accepted: 255 and two more characters are written, which moves the
  // column from 1 to 258.
  put_dec(out, 1, 255, 0, 0, 2);
  EXPECT_EQ(tio::col(out), 258);
  tio::close(out);

  input in(source::regular, "12");
  // clang-format off
  EXPECT_FAILURE(get_dec(in.file, 256, 2), &rt::constraint_error, unit + std::to_string(__LINE__) + " range check failed");
  EXPECT_FAILURE(get_lld(in.file, -1, 2), &rt::constraint_error, unit + std::to_string(__LINE__) + " range check failed");
  // clang-format on
  EXPECT_EQ(in.rest(), "12");
}

}  // namespace

namespace {

// A stream that cannot be read: every read reports an error. (The C library
// takes every push-back, so ungetc's failure is not reached here.)
TEST(FieldInput, ReadErrors) {
  // The stream is opened for writing only but attached as an input file. The mode check therefore
  // passes, and the failure comes from the read itself.
  coinfold::testing::temp_dir dir;
  const std::string path = dir.file("w.txt");
  // Width 0 fails in the blank skip and width 4 in the fixed-field read, which report the same
  // exception by different routes.
  for (int width : {0, 4}) {
    SCOPED_TRACE(width);
    tio::text_afcb* f = nullptr;
    tio::open(f, tio::in_file, std::fopen(path.c_str(), "w"));
    if (width == 0)  // the skip reads through the text layer's get, with its message
      EXPECT_EQ(coinfold::testing::raised_by([&] { get_dec(f, width, 2); }).id, &rt::device_error);
    else
      EXPECT_FAILURE(get_dec(f, width, 2), &rt::device_error, "a-tigeau:101");
    EXPECT_FAILURE(coinfold::decimal::nextc(f), &rt::device_error, "a-tigeau:401");
    EXPECT_FAILURE(coinfold::decimal::getc(f), &rt::device_error, "a-tigeau:101");
    tio::close(f);
  }
}

}  // namespace

namespace {

// All that a caller can observe of one get; the defaulted comparison covers every member, so two
// ways of reading must agree on failures and leftovers as well as on values.
struct outcome {
  std::int64_t value = 0;
  const rt::exception_data* id = nullptr;
  std::string message;
  int col = 0;
  std::string rest;
  bool operator==(const outcome&) const = default;
};

// Reads one field from a fresh input. A failure is recorded rather than passed on, so that failing
// texts can be compared too.
template <class F>
outcome read_with(source kind, const std::string& text, F&& get) {
  input in(kind, text);
  outcome o;
  try {
    o.value = get(in.file);
  } catch (const rt::failure& f) {
    o.id = f.id();
    // Copied into a string inside the handler, while the failure is still the current occurrence.
    o.message = std::string(rt::exception_message(rt::current_occurrence()));
  }
  o.col = tio::col(in.file);
  o.rest = in.rest();
  return o;
}

// A field that the stream's buffer holds is read in one step; the same
// field handed out character by character gives the same outcome.
TEST(FieldInput, BufferedAndCharacterStepsAgree) {
  // The texts sit where a short cut could differ from the careful path: misplaced signs, points
  // and underscores, bases and exponents, trailing zeros, and sizes near the limits. At scale 2,
  // 21474836.48 is 2147483648, one above the largest 32-bit value, while -21474836.48 is exactly
  // the smallest and -21474836.49 is one below it.
  const char* texts[] = {"5._x",
                         "5.E3 ",
                         ".5.",
                         "+.5 ",
                         "5#1# ",
                         "1.5#",
                         "123456789012345678 ",
                         "1234567890123456789 ",
                         "99999999.99 ",
                         "21474836.48 ",
                         "-21474836.48 ",
                         "-21474836.49 ",
                         "0.125 ",
                         "1.50 ",
                         "--5 ",
                         "+-5 ",
                         "5_ ",
                         "5__ ",
                         "-0.00 ",
                         "007.10\n",
                         "12:8: ",
                         "1e2 ",
                         "1.2_5 ",
                         "1.5_ ",
                         "3000.00abc",
                         "12345.6700\n",
                         "-12345.6700\n",
                         "1.0_5 ",
                         "1.00_ ",
                         "1.0000000000000000000000 ",
                         "0.10 ",
                         "-0.0000 ",
                         "1.05000 ",
                         "1.000005 ",
                         ".000 ",
                         "123456789012345678.0000 ",
                         "12345678901234567.80 ",
                         "99999999.990000 "};
  for (const char* t : texts) {
    // The scale moves the limits: at 18 the text 5._x gives 5 times 10 to the 18th, which fits 64
    // bits, but 12:8: is already too large. At -1 a unit is ten, so digits before the point are
    // rounded away.
    for (int scale : {-1, 0, 2, 5, 18}) {
      SCOPED_TRACE(std::string(t) + " at scale " + std::to_string(scale));
      auto get32 = [&](tio::text_afcb* f) -> std::int64_t { return get_dec(f, 0, scale); };
      auto get64 = [&](tio::text_afcb* f) { return get_lld(f, 0, scale); };
      EXPECT_EQ(read_with(source::regular, t, get32), read_with(source::unbuffered, t, get32));
      EXPECT_EQ(read_with(source::regular, t, get64), read_with(source::unbuffered, t, get64));
    }
  }
}

}  // namespace

namespace {

// Every field of a file read in turn, with the counters after each, until
// the end of the file or the first failure.
struct step {
  std::int64_t value = 0;
  std::string failure;
  int line = 0, col = 0;
  bool operator==(const step&) const = default;
};

// Writes the text to a regular file and reads it back through a stream buffer of the given size,
// where 0 means no buffer at all.
std::vector<step> read_all(const std::string& text, std::size_t buffer_size) {
  coinfold::testing::temp_dir dir;
  const std::string path = dir.file("in.txt");
  std::FILE* w = std::fopen(path.c_str(), "w");
  std::fwrite(text.data(), 1, text.size(), w);
  std::fclose(w);
  std::FILE* s = std::fopen(path.c_str(), "r");
  std::vector<char> buffer(buffer_size);
  // setvbuf must come before any read from the stream. The vector that it uses lives until after
  // the close below, as the stream must not outlive its buffer.
  if (buffer_size == 0)
    std::setvbuf(s, nullptr, _IONBF, 0);
  else
    std::setvbuf(s, buffer.data(), _IOFBF, buffer_size);
  tio::text_afcb* f = nullptr;
  tio::open(f, tio::in_file, s);
  std::vector<step> steps;
  // Ends at the first failure, and running out of text is one: the last step then holds the end
  // error, so the vector is never empty.
  for (;;) {
    step st;
    try {
      st.value = get_lld(f, 0, 2);
    } catch (const rt::failure&) {
      st.failure = std::string(rt::exception_message(rt::current_occurrence()));
    }
    st.line = tio::line(f);
    st.col = tio::col(f);
    steps.push_back(st);
    if (!st.failure.empty()) break;
  }
  tio::close(f);
  return steps;
}

// The stream's buffer ends at every place of every field and of the blanks
// and lines between them: the fields that it holds whole are taken from it,
// the others by the character steps, and the values, failures and counters
// are those of the character steps alone.
TEST(FieldInput, FieldsAcrossEveryBufferEdge) {
  const std::string texts[] = {
      "1.25 -3\n\n\t 12345.67\n+0.5 .75 1234567.89 7\n",
      "16#FF# 1.5e2 3_000.10 2:101: 1.500000 -0.01\n 9", "  12.5\n\f 3.00 1.2_5 4.5x",
      "99999999999999999.99 1.000000000000000000001 123456789012345678901 5._"};
  for (const std::string& t : texts) {
    // The unbuffered run is the reference, as no field can be taken from a buffer there.
    const std::vector<step> characters = read_all(t, 0);
    // With a buffer of n bytes an edge falls after every n bytes of the file, so going through the
    // sizes moves the edges across the fields, blanks and terminators.
    for (std::size_t size = 1; size <= 24; ++size) {
      SCOPED_TRACE("\"" + t + "\" with a buffer of " + std::to_string(size));
      EXPECT_EQ(read_all(t, size), characters);
    }
    // Large enough to hold each of these texts whole, so no edge falls inside a field.
    EXPECT_EQ(read_all(t, 4096), characters);
  }
}

}  // namespace

namespace {

// What a string get gave: the value, or the failure, and last.
template <class F>
std::string string_get(F&& get, std::string_view text, int& last) {
  // Turns both outcomes into text, so one comparison covers them: a success in place and a failure
  // after the blank cannot pass as equal.
  try {
    return std::to_string(get(text, last));
  } catch (const rt::failure&) {
    return std::string(rt::exception_message(rt::current_occurrence()));
  }
}

// A plain numeral at the start of a string is read in place; a blank before
// the same text sends it through the skip and the scan, which must give the
// same value or failure, with last one further on. Every text of up to
// five characters of digits, points, signs, blanks, underscores and
// exponents.
TEST(FieldInput, StringsReadInPlaceAsAfterABlank) {
  constexpr std::string_view alphabet = "05.-_ e";
  int compared = 0;
  for (std::size_t length = 1; length <= 5; ++length) {
    // One alphabet index per character, counted up like an odometer to reach every text of this
    // length.
    std::vector<std::size_t> at(length, 0);
    // One character longer than the text under test; position 0 keeps its blank and only the
    // others are rewritten.
    std::string text(length + 1, ' ');
    for (;;) {
      for (std::size_t k = 0; k < length; ++k) text[k + 1] = alphabet[at[k]];
      const std::string_view blank_first(text);
      // Both views share the same characters, so the leading blank is the only difference between
      // the two calls.
      const std::string_view in_place = blank_first.substr(1);
      for (int scale : {0, 2}) {
        auto dec = [&](std::string_view s, int& l) { return gets_dec(s, l, scale); };
        auto lld = [&](std::string_view s, int& l) { return gets_lld(s, l, scale); };
        // -7 marks a last that was not written. It cannot be mistaken for a real one, since the
        // smallest that a get stores is -1.
        int last_in_place = -7, last_blank_first = -7;
        EXPECT_EQ(string_get(dec, in_place, last_in_place),
                  string_get(dec, blank_first, last_blank_first))
            << '"' << in_place << "\" scale " << scale;
        // The blank shifts each index by one: "5" gives 0 and " 5" gives 1. If the get left last
        // alone, as for blanks only, it must do so in both calls, so -7 is compared unshifted.
        EXPECT_EQ(last_in_place == -7 ? -7 : last_in_place + 1, last_blank_first) << in_place;
        last_in_place = last_blank_first = -7;
        EXPECT_EQ(string_get(lld, in_place, last_in_place),
                  string_get(lld, blank_first, last_blank_first))
            << '"' << in_place << "\" scale " << scale;
        EXPECT_EQ(last_in_place == -7 ? -7 : last_in_place + 1, last_blank_first) << in_place;
        ++compared;
      }
      // Steps the first index and carries when it wraps: for two characters, 6 and 0 become 0 and
      // 1. When every index has wrapped, k reaches length and this length is done.
      std::size_t k = 0;
      while (k < length && ++at[k] == alphabet.size()) at[k++] = 0;
      if (k == length) break;
    }
  }
  // Guards the enumeration itself: seven characters give 7 to the power of the length texts, each
  // at two scales, so 2 times 19607 is 39214. A loop that ended early would otherwise pass
  // unnoticed.
  EXPECT_EQ(compared, 2 * (7 + 49 + 343 + 2401 + 16807));
}

}  // namespace
