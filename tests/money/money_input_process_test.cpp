// dollar_io reading standard input as a process: the amounts come back, and
// a bad amount is reported with the instance's message.
#include <gtest/gtest.h>

#include "tests/support/process.h"

namespace {

using coinfold::testing::process_options;
using coinfold::testing::run_process;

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
