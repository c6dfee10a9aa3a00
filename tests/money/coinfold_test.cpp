// The money program as a process: its exact output, and its failures.
#include <gtest/gtest.h>

#include "tests/support/process.h"

namespace {

using coinfold::testing::run_process;

TEST(CoinfoldProgram, PrintsTheTotalTwice) {
  auto r = run_process(PROGRAM_coinfold, {});
  EXPECT_EQ(r.out, "      3000.0000\n      3000.0000\n");
  EXPECT_EQ(r.out.size(), 32u);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST(CoinfoldProgram, UnwritableStandardOutput) {
  coinfold::testing::process_options full;
  full.stdout_path = "/dev/full";
  auto r = run_process(PROGRAM_coinfold, {}, full);
  EXPECT_EQ(r.err, "\nraised RUNTIME.IO_EXCEPTIONS.DEVICE_ERROR : s-fileio:1083\n");
  EXPECT_EQ(r.status, 1);
}

TEST(CoinfoldProgram, RangeCheckOfTheAccumulation) {
  // The partial line on standard output is ended before the report.
  auto r = run_process(PROGRAM_money_program, {});
  EXPECT_EQ(r.out, "  99999.90 \n");
  EXPECT_EQ(r.err, "\nraised CONSTRAINT_ERROR : coinfold:14 range check failed\n");
  EXPECT_EQ(r.status, 1);
}

}  // namespace
