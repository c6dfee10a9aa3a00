// The money type: its range-checked store, and its text output.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <coinfold/decimal/decimal_io.h>
#include <coinfold/money/dollars.h>
#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/io_exceptions.h>
#include <coinfold/text_io/text_io.h>
#include <program/coinfold.h>
#include "tests/support/failure.h"
#include "tests/support/process.h"

namespace {

namespace rt = coinfold::runtime;
using coinfold::money::dollars;

// Both ends of the range, 0 and 10'000'000, are stored and their neighbours outside fail. Each
// case starts at count 42, a value no case uses, so a failed store that had touched its target
// would show.
TEST(Dollars, StoreChecksTheRange) {
  struct {
    std::int32_t value;
    bool stored;
  } cases[] = {{0, true},       {10'000'000, true},       {10'000'001, false}, {-1, false},
               {300'000, true}, {-2147483647 - 1, false}, {2147483647, false}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.value);
    dollars d = dollars::from_count(42);
    try {
      // The unconstrained type takes a count past the range, so the check that fails is the
      // store's and not one made while building the argument.
      d.store(dollars::unconstrained::from_count(c.value), {"coinfold", 14});
      EXPECT_TRUE(c.stored);
      EXPECT_EQ(d.count(), c.value);
    } catch (const rt::failure& f) {
      EXPECT_FALSE(c.stored);
      EXPECT_EQ(f.id(), &rt::constraint_error);
      EXPECT_EQ(rt::exception_message(rt::current_occurrence()), "coinfold:14 range check failed");
      EXPECT_EQ(d.count(), 42);
    }
  }
}

// A sum has the unconstrained type, so twice the top, 20'000'000, is a valid constant; the range
// applies again when a total is stored.
TEST(Dollars, AdditionIsPlainAndAccumulationExact) {
  constexpr dollars three = dollars::from_count(3);
  static_assert((dollars::from_count(10'000'000) + dollars::from_count(10'000'000)).count() ==
                20'000'000);
  dollars total = dollars::from_count(0);
  coinfold::money::accumulate(total, three, 100'000);
  EXPECT_EQ(total.count(), dollars::from_count(300'000).count());
  // 9'999'997 + 3 lands exactly on the top and passes. The next step would give 10'000'003: it
  // throws and leaves the total as it was.
  dollars near_top = dollars::from_count(9'999'997);
  coinfold::money::accumulate(near_top, three, 1);
  EXPECT_EQ(near_top.count(), 10'000'000);
  EXPECT_THROW(coinfold::money::accumulate(near_top, three, 1), rt::failure);
  EXPECT_EQ(near_top.count(), 10'000'000);
}

// The expected line holds fields of 10, 10, 15 and 11 characters, a field without exponent being
// fore + 1 + aft wide.
TEST(DollarIo, DefaultsAreReadAtEachCall) {
  coinfold::decimal::decimal_io<dollars> dollar_io("coinfold:6");
  EXPECT_EQ(dollar_io.default_fore, 7);
  EXPECT_EQ(dollar_io.default_aft, 2);
  EXPECT_EQ(dollar_io.default_exp, 0);
  EXPECT_EQ(dollar_io.scale, 2);

  coinfold::testing::temp_dir dir;
  const std::string path = dir.file("money.txt");
  coinfold::text_io::text_afcb* file = nullptr;
  coinfold::text_io::open(file, coinfold::text_io::out_file, std::fopen(path.c_str(), "w"));
  dollar_io.put(file, dollars::from_count(300'000));
  dollar_io.put(file, dollars::from_count(0));
  dollar_io.put(file, dollars::from_count(300'000), 10, 4, 0);
  // Changing the default on the live object affects the next put: count 5 then prints as 0.050. No
  // new line is written here, so the one expected at the end comes from close.
  dollar_io.default_aft = 3;
  dollar_io.put(file, dollars::from_count(5));
  coinfold::text_io::close(file);
  EXPECT_EQ(coinfold::testing::read_file(path), "   3000.00      0.00      3000.0000      0.050\n");

  // Into a character array there is no fore: the image is set right-justified in the whole array.
  // The last arguments are aft and exp, so 1, 2 gives 3.0E+3 behind four blanks.
  char to[10];
  dollar_io.default_aft = 2;
  dollar_io.put(to, dollars::from_count(300'000));
  EXPECT_EQ(std::string(to, 10), "   3000.00");
  dollar_io.put(to, dollars::from_count(300'000), 1, 2);
  EXPECT_EQ(std::string(to, 10), "    3.0E+3");
}

// dollar_io passes the field output's failures on unchanged, before anything is written.
TEST(DollarIo, FailuresOfTheFieldOutput) {
  namespace tio = coinfold::text_io;
  const coinfold::decimal::decimal_io<dollars> dollar_io("coinfold:6");
  coinfold::testing::temp_dir dir;
  const std::string path = dir.file("money.txt");
  tio::text_afcb* file = nullptr;
  tio::open(file, tio::out_file, std::fopen(path.c_str(), "w"));
  // Fore 10 and aft 4 need 15 characters, one more than the line holds, and the column stays 1.
  // The default field of 10 fits, but two of them do not share a line of 14.
  tio::set_line_length(file, 14);
  EXPECT_FAILURE(dollar_io.put(file, dollars::from_count(300'000), 10, 4, 0), &rt::layout_error,
                 "a-tigeau:83");
  EXPECT_EQ(tio::col(file), 1);
  // The default layout fits, and a field that would pass the line's end starts the next line.
  dollar_io.put(file, dollars::from_count(300'000));
  dollar_io.put(file, dollars::from_count(300'000));
  EXPECT_EQ(tio::line(file), 2);
  EXPECT_EQ(tio::col(file), 11);
  tio::close(file);
  EXPECT_EQ(coinfold::testing::read_file(path), "   3000.00\n   3000.00\n");
  EXPECT_FAILURE(dollar_io.put(file, dollars::from_count(1)), &rt::status_error, "s-fileio:187");

  tio::text_afcb* input = nullptr;
  tio::open(input, tio::in_file, std::fopen(path.c_str(), "r"));
  EXPECT_FAILURE(dollar_io.put(input, dollars::from_count(1)), &rt::mode_error, "s-fileio:189");
  tio::close(input);

  // The marks show that a refused put writes nothing. 3000.00 needs seven characters, so six fail;
  // of three, the point and two decimals leave none for a whole digit, which is reported from
  // another place.
  char to[7] = {'#', '#', '#', '#', '#', '#', '#'};
  EXPECT_FAILURE(dollar_io.put(std::span<char>(to, 6), dollars::from_count(300'000)),
                 &rt::layout_error, "a-tideau:217");
  EXPECT_FAILURE(dollar_io.put(std::span<char>(to, 3), dollars::from_count(300'000)),
                 &rt::layout_error, "a-tideau:211");
  EXPECT_EQ(std::string(to, 7), "#######");
  dollar_io.put(std::span<char>(to, 7), dollars::from_count(300'000));
  EXPECT_EQ(std::string(to, 7), "3000.00");
  // Aft 0 still gives one decimal, so the text is 3000.0 and just fits the six characters.
  dollar_io.put(std::span<char>(to, 6), dollars::from_count(300'000), 0);
  EXPECT_EQ(std::string(to, 6), "3000.0");
}

}  // namespace
