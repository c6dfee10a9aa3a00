// dollar_io reading standard input as a process: the amounts come back, and
// a bad amount is reported with the instance's message.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/process.h"

namespace {

using coinfold::testing::process_options;
using coinfold::testing::run_process;
using coinfold::testing::temp_dir;

TEST(MoneyInputProgram, ReadsStandardInputToItsEnd) {
  process_options o;
  o.stdin_data = "  12.34\n\n100000.00   0.5 16#BB8#\n";
  auto r = run_process(PROGRAM_money_input_program, {}, o);
  EXPECT_EQ(r.out, "     12.34\n 100000.00\n      0.50\n   3000.00\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST(MoneyInputProgram, BadAmountIsReported) {
  struct {
    const char* label;
    const char* in;
    const char* out;
    const char* err;
  } cases[] = {
      {"above the range", "1.00 100000.01\n", "      1.00\n",
       "\nraised RUNTIME.IO_EXCEPTIONS.DATA_ERROR : a-tideio:62 instantiated at coinfold:6\n"},
      {"not a number", "abc", "",
       "\nraised RUNTIME.IO_EXCEPTIONS.DATA_ERROR : a-tideio:62 instantiated at coinfold:6\n"},
      {"left-over characters", "1.5E+x", "",
       "\nraised RUNTIME.IO_EXCEPTIONS.DATA_ERROR : a-tigeau:59\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    process_options o;
    o.stdin_data = c.in;
    auto r = run_process(PROGRAM_money_input_program, {}, o);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, 1);
  }
}

}  // namespace

namespace {

// Standard input as a regular file (a shell's "<") and as a pipe: on the
// regular file a 12 between amounts ends a page and the skip passes it; on a
// pipe it is an ordinary character, which no amount can begin with.
TEST(MoneyInputProgram, StandardInputFromARegularFileAndFromAPipe) {
  const std::string text = "1.00\n\f 2.00\n\n 16#BB8#";
  temp_dir dir;
  const std::string path = dir.file("amounts.txt");
  std::ofstream(path, std::ios::binary) << text;

  process_options from_file;
  from_file.stdin_path = path;
  auto r = run_process(PROGRAM_money_input_program, {"positions"}, from_file);
  EXPECT_EQ(r.out, "      1.00 1 1 5\n      2.00 2 1 6\n   3000.00 2 3 9\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);

  process_options piped;
  piped.stdin_data = text;
  r = run_process(PROGRAM_money_input_program, {"positions"}, piped);
  EXPECT_EQ(r.out, "      1.00 1 1 5\n");
  EXPECT_EQ(r.err,
            "\nraised RUNTIME.IO_EXCEPTIONS.DATA_ERROR : a-tideio:62 instantiated at coinfold:6\n");
  EXPECT_EQ(r.status, 1);
}

}  // namespace
