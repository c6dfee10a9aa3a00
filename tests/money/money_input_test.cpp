// dollar_io reads money back: from a file, from the current input and from
// a string, with the range of dollars checked and its failures replaced.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include <coinfold/decimal/decimal_io.h>
#include <coinfold/money/dollars.h>
#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/io_exceptions.h>
#include <coinfold/text_io/text_io.h>
#include "tests/support/allocation_count.h"
#include "tests/support/failure.h"
#include "tests/support/input_file.h"
#include "tests/support/process.h"

namespace {

namespace rt = coinfold::runtime;
namespace tio = coinfold::text_io;
using coinfold::decimal::decimal_io;
using coinfold::money::dollars;

using coinfold::testing::source;
using input = coinfold::testing::input_file;

// Nearly all tests read through this one instance, and its string comes back at the end of the
// range messages below. A get either stores the amount and moves past it, or raises a failure and
// leaves the item as it was. The cases therefore preset the item, and check the failure together
// with what the file, the position or last shows afterwards.
const decimal_io<dollars> dollar_io("coinfold:6");
// The same message covers a value outside the range and text that is no numeral, so "100000.01"
// and "abc" cannot be told apart by it.
constexpr const char* file_range = "a-tideio:62 instantiated at coinfold:6";
constexpr const char* string_range = "a-tideio:90 instantiated at coinfold:6";

// Width 0 is the free format, which skips blanks and line ends and stops after the numeral; a
// positive width takes at most that many characters of the line. The rest column shows how much a
// failed get has used up: "abc" stays whole, "17#1#;" loses all but the semicolon, and "1.5E x"
// keeps " x". Blanks up to the end of the file are an end_error in the free format, but a blank or
// empty fixed field is a data_error.
TEST(DollarInput, FromAFile) {
  struct {
    const char* label;
    std::string text;
    int width;
    std::int32_t value;  // -1: the failure below
    rt::exception_id failure;
    const char* message;
    std::string rest;
  } cases[] = {
      {"top of the range", " 100000.00\n", 0, 10'000'000, nullptr, "", "\n"},
      {"bottom of the range", "0.00", 0, 0, nullptr, "", ""},
      {"the program's total", "   3000.00 ", 0, 300'000, nullptr, "", " "},
      {"above the range", "100000.01\n", 0, -1, &rt::data_error, file_range, "\n"},
      {"below the range", "-0.01", 0, -1, &rt::data_error, file_range, ""},
      {"not a number", "abc", 0, -1, &rt::data_error, file_range, "abc"},
      {"bad base", "17#1#;", 0, -1, &rt::data_error, file_range, ";"},
      {"too large for 32 bits", "99999999999", 0, -1, &rt::data_error, file_range, ""},
      {"left-over characters", "1.5E x", 0, -1, &rt::data_error, "a-tigeau:59", " x"},
      {"end of the file", "  \n", 0, -1, &rt::end_error, "a-textio:409", ""},
      {"fixed field", "  12.5xyz", 6, 1250, nullptr, "", "xyz"},
      {"fixed field with more", "  12.5 z", 8, -1, &rt::data_error, "a-tigeau:64", ""},
      {"blank fixed field", "    \n", 4, -1, &rt::data_error, file_range, "\n"},
      {"fixed field at the end of the file", "", 4, -1, &rt::data_error, file_range, ""},
      {"fixed field not a number", "ab;", 2, -1, &rt::data_error, file_range, ";"},
      {"fixed field above the range", "100000.01", 9, -1, &rt::data_error, file_range, ""},
      {"based", " 16#BB8#;", 0, 300'000, nullptr, "", ";"},
      {"unclosed based numeral", "16#1 ", 0, -1, &rt::data_error, file_range, " "},
      {"lone minus", "- 1", 0, -1, &rt::data_error, file_range, " 1"},
  };
  // Each case runs on a regular file and on a pipe, and both must give the same value, failure and
  // remaining text.
  for (bool piped : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.label) + (piped ? " (pipe)" : " (file)"));
      input in(piped ? source::pipe : source::regular, c.text);
      dollars item = dollars::from_count(4242);
      // A null failure marks a case that must succeed; the value column is read only then.
      if (c.failure) {
        EXPECT_FAILURE(dollar_io.get(in.file, item, c.width), c.failure, c.message);
        EXPECT_EQ(item.count(), 4242);
      } else {
        dollar_io.get(in.file, item, c.width);
        EXPECT_EQ(item.count(), c.value);
      }
      // Checked after failures too, since the characters a refused amount used up are part of the
      // expected behaviour.
      EXPECT_EQ(in.rest(), c.rest);
    }
  }
}

// A non-blocking pipe that holds part of an amount: the read that finds
// nothing more fails with EAGAIN, which is the get's device_error. What the
// get had taken goes back to the file, so that once the rest of the amount
// has come the next get reads it whole, never its tail alone.
TEST(DollarInput, AFailedReadInsideAnAmountTakesNothing) {
  // The column counts from 1 on the line where the amount ends. "12345.67" fills eight columns and
  // leaves 9; in the second case the blank before the digits on the third line makes it 10.
  const struct {
    const char* label;
    const char* first;
    const char* then;
    int width;
    std::int32_t value;
    int col;  // after the amount
  } cases[] = {
      {"after the point", "12345.", "67\n", 0, 1'234'567, 9},
      {"after blank lines and digits", "\n  \n 123", "45.67 ", 0, 1'234'567, 10},
      {"inside a fixed field", " 123", "45.67", 9, 1'234'567, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // With the write end still open, a blocking read of the empty pipe would wait forever instead
    // of failing.
    ASSERT_EQ(::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK), 0);
    tio::text_afcb* f = nullptr;
    tio::open(f, tio::in_file, ::fdopen(fds[0], "r"));
    const std::string first = c.first;
    ASSERT_EQ(::write(fds[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));
    dollars item = dollars::from_count(4242);
    // The characters written so far are all taken before the read that fails, so this get stops in
    // the middle of the amount.
    EXPECT_FAILURE(dollar_io.get(f, item, c.width), &rt::device_error, "a-tigeau:101");
    EXPECT_EQ(item.count(), 4242);
    // Page, line and column are back at the start, even in the second case, where the get had
    // already passed two line ends.
    EXPECT_EQ(tio::page(f), 1);
    EXPECT_EQ(tio::line(f), 1);
    EXPECT_EQ(tio::col(f), 1);
    const std::string then = c.then;
    // The write end is closed after this, so a read beyond the tail meets the end of the file and
    // not another EAGAIN.
    ASSERT_EQ(::write(fds[1], then.data(), then.size()), static_cast<ssize_t>(then.size()));
    ::close(fds[1]);
    dollar_io.get(f, item, c.width);
    EXPECT_EQ(item.count(), c.value);
    EXPECT_EQ(tio::col(f), c.col);
    tio::close(f);
  }
}

// A file that is not open and a file open for output are refused with different exceptions, and
// neither touches the item.
TEST(DollarInput, FileState) {
  dollars item = dollars::from_count(1);
  tio::text_afcb* closed = nullptr;
  EXPECT_FAILURE(dollar_io.get(closed, item), &rt::status_error, "s-fileio:174");
  coinfold::testing::temp_dir dir;
  tio::text_afcb* out = nullptr;
  tio::open(out, tio::out_file, std::fopen(dir.file("o.txt").c_str(), "w"));
  EXPECT_FAILURE(dollar_io.get(out, item, 3), &rt::mode_error, "s-fileio:176");
  tio::close(out);
  EXPECT_EQ(item.count(), 1);

  // A fixed field in front of a line terminator that a look-ahead took.
  input in(source::regular, "5\n6");
  dollar_io.get(in.file, item);
  // This test for the end has to look beyond the line terminator after the 5, which sets up the
  // state that the fixed-width gets below must cope with.
  EXPECT_FALSE(tio::end_of_file(in.file));
  EXPECT_FAILURE(dollar_io.get(in.file, item, 1), &rt::data_error, "a-tigeau:369");
  EXPECT_EQ(item.count(), 500);
  // The second try fails in the same way, so the first one did not use up the terminator.
  EXPECT_FAILURE(dollar_io.get(in.file, item, 1), &rt::data_error, "a-tigeau:369");
  // The free format passes it.
  dollar_io.get(in.file, item);
  // The 6 is read from the second line, and the column is 2 because one character of that line has
  // been taken.
  EXPECT_EQ(item.count(), 600);
  EXPECT_EQ(tio::line(in.file), 2);
  EXPECT_EQ(tio::col(in.file), 2);
}

TEST(DollarInput, FromTheCurrentInput) {
  input in(source::regular, "  12.34 5");
  tio::text_afcb* saved = tio::current_input();
  tio::set_input(in.file);
  dollars item;
  dollar_io.get(item);
  EXPECT_EQ(item.count(), 1234);
  // The field of two characters is the blank and the 5, which gives 5.00.
  dollar_io.get(item, 2);
  EXPECT_EQ(item.count(), 500);
  // The file belongs to a local object, so the current input must not go on pointing at it after
  // the test. The pointer is assigned directly, so that a null goes back as it was.
  tio::current_in = saved;  // null when the run time is not started
}

// On success last is the zero-based index of the numeral's final character. Blanks after it are
// accepted but not counted: "  3000.00  " gives 2 + 7 - 1 = 8. An empty or blank string is an
// end_error, and text that is no numeral has a message of its own here, unlike the file form.
TEST(DollarInput, FromAString) {
  struct {
    const char* label;
    std::string_view text;
    std::int32_t value;  // -1: the failure below
    int last;
    rt::exception_id failure;
    const char* message;
  } cases[] = {
      {"top of the range", "100000.00", 10'000'000, 8, nullptr, ""},
      {"blanks around", "  3000.00  ", 300'000, 8, nullptr, ""},
      {"based", "16#BB8#", 300'000, 6, nullptr, ""},
      {"above the range", "100000.01", -1, 0, &rt::data_error, string_range},
      {"below the range", "-0.01", -1, 0, &rt::data_error, string_range},
      {"not a number", "x", -1, 0, &rt::data_error, "a-tideau:121"},
      {"empty", "", -1, 0, &rt::end_error, "a-tigeau:452"},
      {"blanks", "   ", -1, 0, &rt::end_error, "a-tigeau:452"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    dollars item = dollars::from_count(4242);
    // No case expects 77, so a failed get that wrote to last would show.
    int last = 77;
    if (c.failure) {
      EXPECT_FAILURE(dollar_io.get(c.text, item, last), c.failure, c.message);
      EXPECT_EQ(item.count(), 4242);
      EXPECT_EQ(last, 77);
    } else {
      dollar_io.get(c.text, item, last);
      EXPECT_EQ(item.count(), c.value);
      EXPECT_EQ(last, c.last);
    }
  }
  // last is an index into the view, not into the text around it.
  const std::string whole = "[[ 99.99 ]]";
  dollars item;
  int last = -5;
  // The view is " 99.99 ", whose last digit has index 5; counted from the start of the whole
  // string it would be 7.
  dollar_io.get(std::string_view(whole).substr(2, 7), item, last);
  EXPECT_EQ(item.count(), 9999);
  EXPECT_EQ(last, 5);
}

// A second instance of the same type shows that the place in the message comes from the
// constructor argument and not from the type, for the file and the string form alike.
TEST(DollarInput, MessagesNameTheInstance) {
  const decimal_io<dollars> other("ledger:12");
  input in(source::regular, "-1");
  dollars item;
  EXPECT_FAILURE(other.get(in.file, item), &rt::data_error,
                 "a-tideio:62 instantiated at ledger:12");
  int last = 0;
  EXPECT_FAILURE(other.get("100001", item, last), &rt::data_error,
                 "a-tideio:90 instantiated at ledger:12");
}

TEST(DollarInput, WidthOutsideTheFieldRange) {
  input in(source::regular, "12");
  dollars item = dollars::from_count(3);
  // The call on a line of its own: compilers give a call that a macro spans
  // different lines.
  const std::string where = "money_input_test:" + std::to_string(__LINE__ + 1);
  const auto get = [&] { dollar_io.get(in.file, item, -1); };
  EXPECT_FAILURE(get(), &rt::constraint_error, where + " range check failed");
  EXPECT_EQ(item.count(), 3);
  // The width is refused before anything is read, so the whole text is still there.
  EXPECT_EQ(in.rest(), "12");
}

// A decimal type held in 64 bits goes through the 64-bit field input.
struct big_amount {
  static constexpr int scale = 4;
  static constexpr int fore = 16;
  static constexpr int aft = 4;
  std::int64_t n = 0;
  std::int64_t count() const { return n; }
  // Counts run from 0 to 10 to the 17th, which at four places is an amount of up to 10 to the
  // 13th. That is far beyond 32 bits but still within 64.
  static big_amount from_count(std::int64_t v, coinfold::decimal::store_site where) {
    if (v < 0 || v > 100'000'000'000'000'000) rt::rcheck_12(where.file, where.line);
    return {v};
  }
};

// The first amount has the count 12345678901234567, which a 32-bit path could not hold. The -1 is
// a proper numeral that the type's own range refuses, and it leaves the first amount in place.
TEST(DollarInput, WideType) {
  const decimal_io<big_amount> io("ledger:3");
  input in(source::regular, "1234567890123.4567 -1");
  big_amount a;
  io.get(in.file, a);
  EXPECT_EQ(a.n, 12'345'678'901'234'567);
  EXPECT_FAILURE(io.get(in.file, a), &rt::data_error, "a-tideio:62 instantiated at ledger:3");
  EXPECT_EQ(a.n, 12'345'678'901'234'567);
  int last = 0;
  // The line in this message differs from the one that "x" gives for dollars, which tells the
  // 64-bit string input from the 32-bit one.
  EXPECT_FAILURE(io.get("?", a, last), &rt::data_error, "a-tideau:145");
  io.get(" 0.0001", a, last);
  EXPECT_EQ(a.n, 1);
  EXPECT_EQ(last, 6);
}

TEST(DollarInput, NoHeap) {
  input in(source::regular, " 100000.00   3000.00");
  dollars item;
  int last = 0;
  // The count is taken after the input is set up, and the three gets run without assertions
  // between them, because an assertion could allocate and be counted as well. They cover the free
  // format, a fixed field and a string.
  const long before = coinfold::testing::allocation_count();
  dollar_io.get(in.file, item);
  dollar_io.get(in.file, item, 10);
  dollar_io.get(" 0.03", item, last);
  EXPECT_EQ(coinfold::testing::allocation_count(), before);
  EXPECT_EQ(item.count(), 3);
}

// Amounts written with put and read back with get: the same amounts, and
// the same line and column after each get as after its put.
void round_trip(std::int32_t count, std::int32_t (*amount)(std::int32_t)) {
  coinfold::testing::temp_dir dir;
  const std::string path = dir.file("amounts.txt");
  tio::text_afcb* out = nullptr;
  tio::open(out, tio::out_file, std::fopen(path.c_str(), "w"));
  constexpr int per_line = 8;
  for (std::int32_t i = 0; i < count; ++i) {
    // An amount takes up ten columns, and the longest, 100000.00, has nine characters, so a blank
    // always separates neighbours on a line.
    dollar_io.put(out, dollars::from_count(amount(i), {"round_trip", 1}));
    if (i % per_line == per_line - 1) tio::new_line(out);
  }
  tio::close(out);

  tio::text_afcb* in = nullptr;
  tio::open(in, tio::in_file, std::fopen(path.c_str(), "r"));
  std::int32_t wrong = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    dollars item;
    dollar_io.get(in, item);
    const int line = i / per_line + 1;
    const int col = (i % per_line + 1) * 10 + 1;
    if (item.count() != amount(i) || tio::line(in) != line || tio::col(in) != col) {
      // Only the first four mismatches are printed, while all are counted for the check at the
      // end.
      if (++wrong < 5)
        ADD_FAILURE() << "amount " << amount(i) << " read as " << item.count() << " at line "
                      << tio::line(in) << " col " << tio::col(in);
    }
  }
  tio::close(in);
  EXPECT_EQ(wrong, 0);
}

#ifdef COINFOLD_EXHAUSTIVE_ROUND_TRIP
// Counts 0 to 10000000 are all the amounts from 0.00 to 100000.00, one cent apart, hence the extra
// one in the number of rounds.
TEST(DollarRoundTrip, EveryAmount) {
  round_trip(10'000'001, [](std::int32_t i) { return i; });
}
#else
// Index 257 gives the count 25757, or 257.57: the whole part follows the index and the cents
// follow its last two digits, so a hundred steps in a row go through all the cents from 00 to 99.
TEST(DollarRoundTrip, DenseSample) {
  // Every hundredth pattern, spread over the whole range, and both ends.
  round_trip(100'001, [](std::int32_t i) { return i == 100'000 ? 10'000'000 : i * 100 + i % 100; });
}
#endif

}  // namespace
