// A standard descriptor closed when the program starts stays unusable: the
// files the program opens never take its number, and the standard stream
// fails as it does on a closed descriptor.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/process.h"

namespace {

using coinfold::testing::read_file;
using coinfold::testing::run_process;
using coinfold::testing::temp_dir;

// Runs the program with the shell redirection applied first.
coinfold::testing::process_result run_with(const std::string& redirection,
                                           const std::string& stream, const std::string& path) {
  return run_process(
      "/bin/sh",
      {"-c", "exec " + coinfold::testing::launcher() + "\"$0\" \"$1\" \"$2\" " + redirection,
       PROGRAM_runtime_descriptor_program, stream, path});
}

TEST(ClosedStandardDescriptor, WritingFailsAndTheFileHoldsOnlyItsOwnLines) {
  struct row {
    const char* label;
    const char* redirection;
    const char* stream;
    const char* outcome;
  };
  const row rows[] = {
      {"standard output closed", ">&-", "out",
       "caught RUNTIME.IO_EXCEPTIONS.DEVICE_ERROR : s-fileio:1083"},
      {"standard error closed", "2>&-", "err",
       "caught RUNTIME.IO_EXCEPTIONS.DEVICE_ERROR : s-fileio:1083"},
      {"standard output open", "", "out", "written"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.label);
    temp_dir dir;
    const std::string path = dir.file("own.txt");
    const auto run = run_with(r.redirection, r.stream, path);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(read_file(path), std::string("own line\n") + r.outcome + "\n");
  }
}

// The number is held before the program's own static initializers run.
TEST(ClosedStandardDescriptor, AFileOpenedBeforeStartDoesNotTakeIt) {
  temp_dir dir;
  const std::string path = dir.file("early.txt");
  coinfold::testing::process_options options;
  options.extra_env = {"COINFOLD_TEST_EARLY_FILE=" + path};
  const auto run =
      run_process("/bin/sh",
                  {"-c", "exec " + coinfold::testing::launcher() + "\"$0\" early \"$1\" >&-",
                   PROGRAM_runtime_descriptor_program, dir.file("unused.txt")},
                  options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read_file(path),
            "early line\ncaught RUNTIME.IO_EXCEPTIONS.DEVICE_ERROR : s-fileio:1083\n");
}

TEST(ClosedStandardDescriptor, ReadingFailsWhileAFileIsOpenForInput) {
  temp_dir dir;
  const std::string path = dir.file("own.txt");
  const auto closed = run_with("<&-", "in", path);
  EXPECT_EQ(closed.status, 0);
  // A read error, where an empty standard input gives an end of file: in
  // neither case is anything of the file read.
  const auto empty = run_with("</dev/null", "in", path);
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(closed.out, "caught RUNTIME.IO_EXCEPTIONS.DEVICE_ERROR : a-textio:778\n");
  EXPECT_EQ(empty.out, "caught RUNTIME.IO_EXCEPTIONS.END_ERROR : a-textio:409\n");
}

}  // namespace
