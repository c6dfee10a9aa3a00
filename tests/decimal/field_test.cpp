// Decimal fields on real text files and in strings.
#include <gtest/gtest.h>

#include <stdio_ext.h>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <coinfold/conversions/internal/img_dec.h>
#include <coinfold/decimal/decimal_aux.h>
#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/io_exceptions.h>
#include <coinfold/text_io/text_io.h>
#include "tests/support/allocation_count.h"
#include "tests/support/failure.h"
#include "tests/support/process.h"

namespace {

namespace rt = coinfold::runtime;
namespace tio = coinfold::text_io;
using namespace coinfold::decimal;

// Gives each test a new output file in a temporary directory, along with the means to read back
// what has reached it. SetUp and TearDown form a pair that a test may also call by hand, as
// BoundedLine does to start again with an empty file between its cases.
class FieldFile : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.file("out.txt");
    tio::open(file_, tio::out_file, std::fopen(path_.c_str(), "w"));
  }
  void TearDown() override {
    // file_ is null until open sets it, so a setup that stopped early leaves nothing to close.
    if (file_) tio::close(file_);
  }
  std::string contents() {
    // The text is read back through the path while the file is still open for writing, so
    // characters still held in the stream's buffer would be missing without this flush.
    tio::flush(file_);
    return coinfold::testing::read_file(path_);
  }

  coinfold::testing::temp_dir dir_;
  std::string path_;
  tio::text_afcb* file_ = nullptr;
};

// The arguments after the item are Fore, Aft, Exp and Scale, so 300'000 at Scale 2 is 3000.00. The
// field takes 10 + 1 + 4 = 15 characters, which moves the column from 1 to 16. The second field
// follows directly, with zero padded to Fore 7.
TEST_F(FieldFile, MoneyLayoutAdvancesColumn) {
  put_dec(file_, 300'000, 10, 4, 0, 2);
  EXPECT_EQ(tio::col(file_), 16);
  put_dec(file_, 0, 7, 2, 0, 2);
  EXPECT_EQ(contents(), "      3000.0000      0.00");
}

// A Scale far below zero takes an image longer than the stack buffer.
TEST_F(FieldFile, NoMemoryForALongImageWritesNothing) {
  // At Scale -1000 the value 1 becomes a 1, a thousand zeros and ".0", 1003 characters in all. The
  // refusal lasts only for the inner block, so the identical call further down can get its memory.
  // Column 1 and an empty file in between show that the failure came before any output.
  EXPECT_FAILURE(
      {
        coinfold::testing::refused_allocations refused;
        put_dec(file_, 1, 0, 0, 0, -1000);
      },
      &rt::storage_error, "out of memory for an image");
  EXPECT_EQ(tio::col(file_), 1);
  EXPECT_EQ(contents(), "");
  put_dec(file_, 1, 0, 0, 0, -1000);
  EXPECT_EQ(contents(), "1" + std::string(1000, '0') + ".0");
}

TEST_F(FieldFile, BoundedLine) {
  struct {
    const char* label;
    int start_col;
    int line_length;
    std::string bytes;
    int col, line;
  } cases[] = {
      {"ends the line first", 10, 20, std::string(9, ' ') + "\n      3000.0000", 16, 2},
      {"fits exactly", 6, 20, std::string(5, ' ') + "      3000.0000", 21, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Closing and reopening truncates the file and brings column, line and line length back to
    // their starting state, which the expected bytes of the next case depend on.
    TearDown();
    SetUp();
    tio::set_col(file_, c.start_col);
    tio::set_line_length(file_, c.line_length);
    put_dec(file_, 300'000, 10, 4, 0, 2);
    EXPECT_EQ(contents(), c.bytes);
    EXPECT_EQ(tio::col(file_), c.col);
    EXPECT_EQ(tio::line(file_), c.line);
  }
}

// A field longer than the whole line cannot be helped by a new line, so 15 characters on a line of
// 10 fail at once. The two blanks in the file come from set_col moving to column 3, not from the
// field.
TEST_F(FieldFile, Failures) {
  tio::set_col(file_, 3);
  tio::set_line_length(file_, 10);
  EXPECT_FAILURE(put_dec(file_, 300'000, 10, 4, 0, 2), &rt::layout_error, "a-tigeau:83");
  EXPECT_EQ(contents(), "  ");
  EXPECT_EQ(tio::col(file_), 3);
  EXPECT_EQ(tio::line(file_), 1);

  // A null handle stands for a file that is not open, and both widths must report it as a status
  // error rather than a layout or mode error.
  tio::text_afcb* closed = nullptr;
  EXPECT_FAILURE(put_dec(closed, 1, 1, 1, 0, 2), &rt::status_error, "s-fileio:187");
  EXPECT_FAILURE(put_lld(closed, 1, 1, 1, 0, 2), &rt::status_error, "s-fileio:187");

  tio::text_afcb* input = nullptr;
  // The path can be opened for reading because SetUp has already created the file.
  tio::open(input, tio::in_file, std::fopen(path_.c_str(), "r"));
  EXPECT_FAILURE(put_dec(input, 1, 1, 1, 0, 2), &rt::mode_error, "s-fileio:189");
  tio::close(input);
}

// Fields among other output on lines of random lengths: a field that fits stays whole on its
// line, one that would pass the line's end starts the next line, one longer than the line
// fails with nothing written.
TEST_F(FieldFile, FieldsOnBoundedLinesAtRandom) {
  // The seed is fixed, so a failing step number can be reproduced. The variables below model the
  // file: bytes is the expected text, col and line the expected position, and a line_length of 0
  // means no bound. Each step updates the model beside the real call.
  std::mt19937 rng(5309);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::string bytes;
  tio::count col = 1, line = 1, line_length = 0;
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE(step);
    if (pick(0, 9) == 0) {
      // The new length may be shorter than the current column. Nothing is written at that moment;
      // the next character or field has to notice it and start a new line.
      line_length = pick(0, 3) == 0 ? 0 : pick(1, 24);
      tio::set_line_length(file_, line_length);
      continue;
    }
    if (pick(0, 5) == 0) {
      // One character, wrapped as put wraps it.
      tio::put(file_, 'c');
      // A character wraps only when the column is already past the end. With a length of 20,
      // column 20 still takes it and column 21 does not.
      if (line_length != 0 && col > line_length) {
        bytes += '\n';
        ++line;
        col = 1;
      }
      bytes += 'c';
      ++col;
      continue;
    }
    const std::int32_t v = pick(0, 1) ? pick(-99999, 99999) : static_cast<std::int32_t>(rng());
    const int scale = pick(-2, 4), fore = pick(0, 12), aft = pick(0, 5);
    const int exp = pick(0, 2) ? 0 : pick(1, 3);
    // The string has exactly the announced length, so the image must be no longer than
    // image_length_decimal says.
    std::string image(static_cast<std::size_t>(image_length_decimal(v, scale, fore, aft, exp)),
                      '?');
    int p = 0;
    set_image_decimal(v, image.data(), p, scale, fore, aft, exp);
    const auto length = static_cast<tio::count>(image.size());
    // Both widths get the same 32-bit value, so the same expected image serves either call.
    const bool wide = pick(0, 1);
    auto put_field = [&] {
      if (wide)
        put_lld(file_, v, fore, aft, exp, scale);
      else
        put_dec(file_, v, fore, aft, exp, scale);
    };
    // This test comes before the one for wrapping and ignores the column. The model stays
    // unchanged here, so the position checks at the end of the step also prove that a failed field
    // moved nothing.
    if (line_length != 0 && length > line_length) {
      EXPECT_FAILURE(put_field(), &rt::layout_error, "a-tigeau:83");
    } else {
      put_field();
      // col + length - 1 is the last column the field would fill. On a line of 20, five characters
      // from column 16 end at 20 and stay, while from column 17 they would end at 21 and wrap.
      if (line_length != 0 && col + length - 1 > line_length) {
        bytes += '\n';
        ++line;
        col = 1;
      }
      bytes += image;
      col += length;
    }
    // These stop the test at the first difference, since from there on the model and the file
    // would disagree at nearly any later step.
    ASSERT_EQ(tio::col(file_), col);
    ASSERT_EQ(tio::line(file_), line);
  }
  EXPECT_EQ(contents(), bytes);
}

TEST_F(FieldFile, WidestLayoutsAreWrittenWhole) {
  struct {
    std::int32_t v;
    int scale, fore, aft, exp;
  } cases[] = {
      {-2147483647 - 1, 2, 255, 255, 0},
      {-2147483647 - 1, 2, 255, 255, 255},
      {1, -255, 255, 255, 0},
      {12345, -1000, 0, 0, 0},
      {99999, 300, 255, 255, 255},
  };
  std::string expected;
  for (auto& c : cases) {
    const long long n = image_length_decimal(c.v, c.scale, c.fore, c.aft, c.exp);
    std::string image(static_cast<std::size_t>(n), '?');
    int p = 0;
    set_image_decimal(c.v, image.data(), p, c.scale, c.fore, c.aft, c.exp);
    // The write must advance p by exactly the announced length, or the expected text would carry
    // leftover '?' characters.
    ASSERT_EQ(p, n);
    expected += image;
    put_dec(file_, c.v, c.fore, c.aft, c.exp, c.scale);
  }
  EXPECT_EQ(contents(), expected);
  // The images have 511, 767, 512, 1007 and 767 characters, 3564 together. The bound keeps the
  // comparison above from passing on two texts that are equal but far too short.
  EXPECT_GT(expected.size(), 2000u);
}

// Each field is the layout step's image, whether the layout is the money program's, another
// one the inline image path takes, one it leaves to the layout step, or one whose image only
// just fits the stack buffer or needs one of its own; the column counts every character.
TEST_F(FieldFile, EachFieldIsTheLaidOutImage) {
  // At Scales -490, -491 and -492 the image of -2147483648 has 757, 758 and 759 characters, so
  // these three layouts step over a length limit one character at a time.
  struct layout {
    int scale, fore, aft, exp;
  } layouts[] = {{2, 10, 4, 0},       {2, 10, 4, 1},       {2, 9, 4, 0},        {3, 10, 4, 0},
                 {2, 10, 1, 0},       {0, 1, 0, 0},        {9, 2, 12, 0},       {-3, 4, 2, 0},
                 {2, 255, 255, 0},    {-490, 255, 255, 0}, {-491, 255, 255, 0}, {-492, 255, 255, 0},
                 {-600, 255, 255, 0}, {-10, 255, 255, 255}};
  const std::int32_t values[] = {
      0, 1, -1, 99, -100, 300'000, -300'000, 2147483647, -2147483647 - 1, 123'456'789};
  std::string expected;
  // No line length is set, so all fields run on along one line and the column is simply one more
  // than the characters written so far.
  long long col = 1;
  for (const layout& l : layouts) {
    for (std::int32_t v : values) {
      const long long n = image_length_decimal(v, l.scale, l.fore, l.aft, l.exp);
      std::string image(static_cast<std::size_t>(n), '?');
      int p = 0;
      // The expected text comes straight from the layout step, not from set_image_decimal, so a
      // shortcut taken by put_dec is compared with something that does not share it.
      set_image_decimal_laid_out(v, image.data(), p, l.scale, l.fore, l.aft, l.exp);
      expected += image;
      col += n;
      put_dec(file_, v, l.fore, l.aft, l.exp, l.scale);
      ASSERT_EQ(tio::col(file_), col) << "v " << v << " scale " << l.scale;
    }
  }
  EXPECT_EQ(contents(), expected);
}

// Every layout of Fore 1 .. 20, Aft 0 .. 6, Exp 0 and 2, Scale 0 .. 4, one field to a line, on
// streams whose buffer takes whole fields in place, runs out in the middle of them, flushes at
// each line or holds nothing: the file is the layout step's images whatever the buffering, and
// the column counts every character.
TEST_F(FieldFile, GridOfLayoutsOnEveryKindOfBuffer) {
  static char small[37];
  static char medium[200];
  struct {
    const char* label;
    int mode;
    char* buffer;
    std::size_t size;
  } buffers[] = {{"the C library's buffer", -1, nullptr, 0},
                 {"a buffer of 37 bytes", _IOFBF, small, sizeof small},
                 {"a buffer of 200 bytes", _IOFBF, medium, sizeof medium},
                 {"line buffering", _IOLBF, nullptr, 256},
                 {"no buffer", _IONBF, nullptr, 0}};
  const std::int32_t values[] = {
      0, 1, -1, 5, -95, 99'995, -300'000, 9'999'999, 123'456'789, 2147483647, -2147483647 - 1};
  for (auto& b : buffers) {
    SCOPED_TRACE(b.label);
    TearDown();
    SetUp();
    if (b.mode >= 0) {
      ASSERT_EQ(std::setvbuf(file_->stream, b.buffer, b.mode, b.size), 0);
    }
    std::string expected;
    for (int exp : {0, 2}) {
      for (int scale = 0; scale <= 4; ++scale) {
        for (int aft = 0; aft <= 6; ++aft) {
          for (int fore = 1; fore <= 20; ++fore) {
            for (std::int32_t v : values) {
              SCOPED_TRACE(::testing::Message() << "v " << v << " scale " << scale << " fore "
                                                << fore << " aft " << aft << " exp " << exp);
              const long long n = image_length_decimal(v, scale, fore, aft, exp);
              std::string image(static_cast<std::size_t>(n), '?');
              int p = 0;
              set_image_decimal_laid_out(v, image.data(), p, scale, fore, aft, exp);
              expected += image;
              expected += '\n';
              put_dec(file_, v, fore, aft, exp, scale);
              ASSERT_EQ(tio::col(file_), n + 1);
              tio::new_line(file_, 1);
            }
          }
        }
      }
    }
    EXPECT_EQ(contents(), expected);
  }
}

// A column too near its last value for the field fails with nothing written; one that just
// takes it ends there.
TEST_F(FieldFile, ColumnAtItsEnd) {
  file_->col = tio::count_last - 14;
  EXPECT_FAILURE(put_dec(file_, 300'000, 10, 4, 0, 2), &rt::layout_error, "count overflow");
  EXPECT_EQ(tio::col(file_), tio::count_last - 14);
  EXPECT_EQ(contents(), "");
  file_->col = tio::count_last - 15;
  put_dec(file_, 300'000, 10, 4, 0, 2);
  EXPECT_EQ(tio::col(file_), tio::count_last);
  EXPECT_EQ(contents(), "      3000.0000");
  file_->col = 1;
}

// On a device that takes nothing, the fields that fit the stream's buffer are taken, and the
// first one that does not fails when the buffer cannot be emptied, with the column unchanged.
TEST(FieldDevice, FullDeviceFailsAtTheFieldPastTheBuffer) {
  static char buffer[256];
  tio::text_afcb* file = nullptr;
  std::FILE* s = std::fopen("/dev/full", "w");
  ASSERT_NE(s, nullptr);
  tio::open(file, tio::append_file, s, "", "/dev/full");
  ASSERT_EQ(std::setvbuf(file->stream, buffer, _IOFBF, sizeof buffer), 0);
  for (int line = 0; line < 16; ++line) {
    put_dec(file, 300'000 + line, 10, 4, 0, 2);  // 15 characters and the line end: 16
    tio::new_line(file, 1);
  }
  EXPECT_EQ(std::string(buffer, 16), "      3000.0000\n");
  EXPECT_FAILURE(put_dec(file, 1, 10, 4, 0, 2), &rt::device_error, "s-fileio:1083");
  EXPECT_EQ(tio::col(file), 1);
  EXPECT_EQ(tio::line(file), 17);
  // What the device refused is dropped, so that the close has nothing to write.
  __fpurge(file->stream);
  std::clearerr(file->stream);
  tio::close(file);
}

TEST_F(FieldFile, NoAllocation) {
  put_dec(file_, 1, 10, 4, 0, 2);  // the stream's buffer comes from the C library
  char s[32];
  const long before = coinfold::testing::allocation_count();
  for (std::int32_t v = -1000; v <= 1000; v += 7) {
    put_dec(file_, v * 997, 10, 4, 0, 2);
    // This layout makes the longest field of the loop: 255 + 1 + 255 + 4 = 515 characters,
    // counting "E+" and two exponent digits. The product stays below 10^14, well inside 64 bits.
    put_lld(file_, std::int64_t{v} * 99'999'999'997, 255, 255, 3, 2);
    puts_dec(s, v, 2, 0, 2);
    puts_lld(s, v, 2, 2, 2);
  }
  EXPECT_EQ(coinfold::testing::allocation_count() - before, 0);
}

// There is no Fore here. The target's length decides it: what remains after the point, the Aft
// places and any exponent is the room for the sign and the integer part.
struct string_case {
  const char* label;
  std::int64_t item;
  std::size_t length;
  int aft, exp;
  const char* image;    // null: layout_error
  const char* message;  // of the 32-bit form
};

// "no integer part" has 3 - 1 - 2 = 0 places before the point, one kind of failure; "too short"
// has 3 places where 3000 needs 4, the other. "exponent of one place" leaves no room for an
// exponent digit, yet one is always written, so "   3.0E+3" needs 9 characters and the target has
// 8.
TEST(FieldString, FillsOrFails) {
  const string_case cases[] = {
      {"money", 300'000, 10, 2, 0, "   3000.00", nullptr},
      {"negative", -300'000, 10, 2, 0, "  -3000.00", nullptr},
      {"exact", 300'000, 7, 2, 0, "3000.00", nullptr},
      {"too short", 300'000, 6, 2, 0, nullptr, "a-tideau:217"},
      {"no integer part", 300'000, 3, 2, 0, nullptr, "a-tideau:211"},
      {"exponent", 300'000, 10, 2, 2, "   3.00E+3", nullptr},
      {"aft 0", 300'000, 6, 0, 0, "3000.0", nullptr},
      {"empty", 0, 0, 2, 0, nullptr, "a-tideau:211"},
      {"exponent, no integer part", 300'000, 6, 2, 2, nullptr, "a-tideau:211"},
      {"exponent too short", -300'000, 7, 2, 2, nullptr, "a-tideau:217"},
      {"the sign needs a place", -300'000, 7, 2, 0, nullptr, "a-tideau:217"},
      {"the sign fits", -300'000, 8, 2, 0, "-3000.00", nullptr},
      {"negative exponent form", -300'000, 8, 1, 2, " -3.0E+3", nullptr},
      {"one integer place", 5, 4, 2, 0, "0.05", nullptr},
      {"below one, negative", -5, 5, 2, 0, "-0.05", nullptr},
      {"below one, no room for the sign", -5, 4, 2, 0, nullptr, "a-tideau:217"},
      {"exponent of one place", 300'000, 8, 1, 1, nullptr, "a-tideau:217"},
      {"exponent padded", 300'000, 9, 1, 3, "  3.0E+03", nullptr},
      {"rounded to the places", 12'345, 6, 1, 0, " 123.5", nullptr},
      {"rounded to a carry", 99'999, 6, 0, 0, "1000.0", nullptr},
      {"carry with no room", 99'999, 5, 0, 0, nullptr, "a-tideau:217"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    for (bool wide : {false, true}) {
      // The '#' filling shows both a place that a successful call left unwritten and a place that
      // a failed call touched.
      std::string to(c.length, '#');
      auto call = [&] {
        if (wide)
          puts_lld(to, c.item, c.aft, c.exp, 2);
        else
          puts_dec(to, static_cast<std::int32_t>(c.item), c.aft, c.exp, 2);
      };
      if (c.image) {
        call();
        EXPECT_EQ(to, c.image);
      } else {
        std::string message = c.message;
        // The table holds the messages of the 32-bit form. The 64-bit form reports the same two
        // failures under its own positions, 211 becoming 246 and 217 becoming 252.
        if (wide) message = message == "a-tideau:211" ? "a-tideau:246" : "a-tideau:252";
        EXPECT_FAILURE(call(), &rt::layout_error, message);
        EXPECT_EQ(to, std::string(c.length, '#'));
      }
    }
  }
}

// puts_dec and puts_lld lay the image out once, straight into the target: over targets of
// every length up to 22 and layouts on both sides of the inline image path, each fills the
// target with the layout step's image at the Fore its length leaves, or fails as that image
// says (no room for an integer part, or an image longer than the target) leaving the target
// untouched.
TEST(FieldString, EachTargetHoldsTheLaidOutImageOrFails) {
  std::mt19937 rng(8086);
  std::vector<std::int32_t> values = {
      0, 1, -1, 5, -5, 99, 995, -9995, 999, -999, 99'999, 300'000, 2147483647, -2147483647 - 1};
  for (int i = 0; i < 12; ++i) values.push_back(static_cast<std::int32_t>(rng()));
  for (int scale : {-2, -1, 0, 1, 2, 3, 4, 9, 10, 11}) {
    for (int aft = 0; aft <= 6; ++aft) {
      for (int exp : {0, 1, 2, 3}) {
        for (std::size_t length = 0; length <= 22; ++length) {
          for (std::int32_t v : values) {
            const auto where = [&] {
              return ::testing::Message() << "v " << v << " scale " << scale << " aft " << aft
                                          << " exp " << exp << " length " << length;
            };
            // An Aft below 1 still writes one place, so it takes up one.
            const int a = aft > 1 ? aft : 1;
            // The point takes one place, and an exponent adds "E", a sign and exp - 1 digits, exp
            // + 2 with the point. Length 10 with Aft 2 and Exp 2 leaves 10 - 2 - 4 = 4. The length
            // is cast first because the result may be negative, as for an empty target, and an
            // unsigned one would wrap round.
            const int fore = static_cast<int>(length) - a - (exp > 0 ? exp + 2 : 1);
            std::string expected(64, '?');
            int p = 0;
            if (fore >= 1) set_image_decimal_laid_out(v, expected.data(), p, scale, fore, aft, exp);
            expected.resize(static_cast<std::size_t>(p));
            for (bool wide : {false, true}) {
              std::string to(length, '#');
              auto call = [&] {
                if (wide)
                  puts_lld(to, v, aft, exp, scale);
                else
                  puts_dec(to, v, aft, exp, scale);
              };
              // With Fore at least 1, the image is never shorter than the target, so passing this
              // test means it fills the target exactly.
              if (fore >= 1 && expected.size() <= length) {
                call();
                ASSERT_EQ(to, expected) << where();
                continue;
              }
              const rt::exception_occurrence x = coinfold::testing::raised_by(call);
              // Lack of an integer place is decided from the length alone and takes precedence
              // over an image that is too long.
              const bool no_room = fore < 1;
              ASSERT_EQ(x.id, &rt::layout_error) << where();
              ASSERT_EQ(rt::exception_message(x), no_room
                                                      ? (wide ? "a-tideau:246" : "a-tideau:211")
                                                      : (wide ? "a-tideau:252" : "a-tideau:217"))
                  << where();
              ASSERT_EQ(to, std::string(length, '#')) << where();
            }
          }
        }
      }
    }
  }
}

// The lengths lie on both sides of 255, the widest Fore used elsewhere, and far beyond it. The
// value takes 12 characters at the end, the exponent form 10, and blanks must fill all the rest.
TEST(FieldString, LongTargetsFillExactly) {
  for (std::size_t length : {255u, 256u, 5000u}) {
    SCOPED_TRACE(length);
    std::string to(length, '#');
    puts_dec(to, -2147483647 - 1, 2, 0, 2);
    EXPECT_EQ(to, std::string(length - 12, ' ') + "-21474836.48");
    puts_dec(to, 12345, 2, 5, 2);
    EXPECT_EQ(to, std::string(length - 10, ' ') + "1.23E+0002");
  }
}

}  // namespace
