// The standard files of a real program: what reaches the system, what
// shutdown adds, and a standard output that takes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/process.h"

namespace {

using namespace coinfold::testing;

process_result run(const std::string& scenario, const std::vector<std::string>& more = {},
                   const process_options& options = {}) {
  std::vector<std::string> args{scenario};
  args.insert(args.end(), more.begin(), more.end());
  return run_process(PROGRAM_text_output_program, args, options);
}

// An open line gets a single terminator at shutdown. A line already ended, or a standard output
// nobody wrote to, gets nothing more, because terminate_line adds an empty first line only to
// files other than standard output and error.
TEST(text_process, ShutdownEndsTheLastLineOnce) {
  const struct {
    const char* scenario;
    const char* out;
    const char* err;
  } cases[] = {
      {"open_line", "abc\n", ""}, {"ended_line", "abc\n", ""},
      {"nothing", "", ""},        {"two_amounts", "      3000.0000\n      3000.0000\n", ""},
      {"error_line", "", "e\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario);
    process_result r = run(c.scenario);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

// Neither text gains a terminator here, so the bytes must be out without help from shutdown.
TEST(text_process, StandardOutputAndErrorAreUnbuffered) {
  process_result r = run("unbuffered");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "out");
  EXPECT_EQ(r.err, "err");
}

TEST(text_process, ShutdownClosesEveryFileAndRemovesTemporaryOnes) {
  temp_dir dir;
  std::string base = dir.file("f");
  process_result r = run("open_files", {base});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(base + ".empty"), "\n");
  EXPECT_EQ(read_file(base + ".append"), "");
  EXPECT_EQ(read_file(base + ".line"), "x\n");
  // One character must remain after the last is cut off, since front() on an empty string is
  // undefined.
  ASSERT_GT(r.out.size(), 1u);
  std::string temporary = r.out.substr(0, r.out.size() - 1);
  EXPECT_EQ(temporary.front(), '/');
  EXPECT_FALSE(std::filesystem::exists(temporary));
}

TEST(text_process, OutputBeforeAFailureIsKept) {
  process_result r = run("fail_after_output");
  EXPECT_EQ(r.status, 1);
  // The line still open at the failure must be ended too.
  EXPECT_EQ(r.out, "before\nopen\n");
  EXPECT_NE(r.err.find("late"), std::string::npos) << r.err;
}

TEST(text_process, AFullStandardOutputIsADeviceError) {
  process_options options;
  options.stdout_path = "/dev/full";
  process_result r = run("two_amounts", {}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "\nraised RUNTIME.IO_EXCEPTIONS.DEVICE_ERROR : s-fileio:1083\n");
}

TEST(text_process, StandardOutputKeepsItsLimitsAndCounters) {
  process_result r = run("standard_layout");
  EXPECT_EQ(r.status, 0);
  // The second form feed starts page 3 and two blanks bring the column to 3, which agrees with the
  // 3 1 3 on standard error.
  EXPECT_EQ(r.out, "abc\ndef\ngx\n\f\n\f  \n");
  EXPECT_EQ(r.err, "3 1 3\n");
}

// The message tells which write failed: 1052 and 1069 are the two character forms of put, 1194 is
// putc, and 1083 comes from the block write.
TEST(text_process, EachWriteToAFullStandardOutputHasItsMessage) {
  const struct {
    const char* scenario;
    const char* message;
  } cases[] = {
      {"put_character", "a-textio:1069"}, {"put_character_to_file", "a-textio:1052"},
      {"new_line", "a-textio:1194"},      {"put_line", "s-fileio:1083"},
      {"open_line", "s-fileio:1083"},
  };
  process_options options;
  options.stdout_path = "/dev/full";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario);
    process_result r = run(c.scenario, {}, options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              std::string("\nraised RUNTIME.IO_EXCEPTIONS.DEVICE_ERROR : ") + c.message + "\n");
  }
}

}  // namespace
