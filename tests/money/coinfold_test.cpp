// The money program as a process: its exact output, and its failures.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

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

// Standard output and standard error into one pipe: the shutdown ends the open line on
// standard output before the first byte of the report.
TEST(CoinfoldProgram, LineEndedBeforeTheReport) {
  const std::string command = coinfold::testing::launcher() + PROGRAM_money_program + " 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string both;
  char buffer[256];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) both.append(buffer, n);
  const int status = pclose(pipe);
  EXPECT_EQ(both, "  99999.90 \n\nraised CONSTRAINT_ERROR : coinfold:14 range check failed\n");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
