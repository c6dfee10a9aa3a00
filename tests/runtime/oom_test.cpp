// With memory exhausted a failure is still reported: the path from the raise
// to the report allocates nothing, and a raise that finds no memory for its
// exception object ends as storage_error, with the files closed first.
//
// The address-space limit runs only in the binary the sanitizer build leaves
// out (OOM_TEST_NO_SANITIZE).
#include <gtest/gtest.h>

#include <string>

#include "tests/support/process.h"

namespace {

using coinfold::testing::run_process;

#ifndef OOM_TEST_NO_SANITIZE

TEST(OutOfMemory, FailingOperatorNewLeavesTheReportIntact) {
  struct row {
    const char* scenario;
    const char* out;
    const char* err;
  };
  const row rows[] = {
      {"raise_unhandled", "files closed\n",
       "\nraised CONSTRAINT_ERROR : coinfold:14 range check failed\n"},
      {"handle_then_raise", "handled\nfiles closed\n",
       "\nraised PROGRAM_ERROR : raised with no memory left\n"},
      {"allocate_unhandled", "files closed\n", "\nraised STORAGE_ERROR\n"},
      {"library_allocation", "handled: out of memory for an identity\nfiles closed\n",
       "\nraised STORAGE_ERROR : out of memory for an identity\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.scenario);
    const auto run = run_process(PROGRAM_runtime_oom_program, {r.scenario});
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, r.out);
    EXPECT_EQ(run.err, r.err);
  }
}

#else

// The limit lets the program load and start, and leaves it little more.
TEST(OutOfMemoryNoSanitize, RaiseWithNoMemoryForItsExceptionIsStorageError) {
  // Under an emulator the limit would bound the emulator, not the program.
  if (!coinfold::testing::launcher().empty()) GTEST_SKIP() << "a cross build under emulation";
  const auto sized = run_process(PROGRAM_runtime_oom_program, {"address_space"});
  ASSERT_EQ(sized.status, 0);
  const long in_use = std::stol(sized.out);
  for (long headroom : {2048L, 8192L}) {
    SCOPED_TRACE(headroom);
    const std::string limit = std::to_string(in_use + headroom);
    const auto run =
        run_process("/bin/sh", {"-c", "ulimit -v " + limit + " && exec \"$0\" exhaust_memory",
                                PROGRAM_runtime_oom_program});
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "files closed\n");
    EXPECT_EQ(run.err, "\nraised STORAGE_ERROR\n");
  }
}

// Just above what the loader needs, the C++ run time finds no memory for
// its emergency reserve, and a std::bad_alloc finds none for its exception
// object. Every limit from below the loader's need to above the size at
// start is tried, in steps of 4 KiB: each run either fails to load (the
// loader's status 127, before any code of the program) or ends with the
// report.
TEST(OutOfMemoryNoSanitize, BadAllocJustAboveTheLoadersNeedIsReported) {
  if (!coinfold::testing::launcher().empty()) GTEST_SKIP() << "a cross build under emulation";
  const auto sized = run_process(PROGRAM_runtime_oom_program, {"address_space"});
  ASSERT_EQ(sized.status, 0);
  const long in_use = std::stol(sized.out);
  int loaded = 0;
  int not_loaded = 0;
  for (long limit = in_use - 256; limit <= in_use + 64; limit += 4) {
    SCOPED_TRACE(limit);
    const auto run = run_process(
        "/bin/sh",
        {"-c", "ulimit -v " + std::to_string(limit) + " && exec \"$0\" allocate_until_bad_alloc",
         PROGRAM_runtime_oom_program});
    if (run.status == 127 && run.out.empty()) {
      ++not_loaded;
      continue;
    }
    ++loaded;
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "files closed\n");
    EXPECT_EQ(run.err, "\nraised STORAGE_ERROR\n");
  }
  // The sweep reached below the loader's need and covered the window above.
  EXPECT_GT(not_loaded, 0);
  EXPECT_GT(loaded, 8);
}

#endif

}  // namespace
