// A real sparse file of 2^31 + 16 bytes: a line longer than any column can
// count, read through get and skipped by set_col, stops at count_last.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/support/allocation_count.h"
#include "tests/text_io/text_support.h"

namespace {

using namespace coinfold::testing;
using namespace coinfold::text_io;
namespace rt = coinfold::runtime;

const auto* const environment = ::testing::AddGlobalTestEnvironment(new run_time_environment);

// 2^31 NULs, all but the last of them holes, then the last line.
constexpr std::int64_t hole = std::int64_t{1} << 31;
const std::string tail = "\nlast line here\n";

class long_line : public ::testing::Test {
 protected:
  temp_dir dir;
  std::string path = dir.file("long.txt");
  text_afcb* file = nullptr;

  void SetUp() override {
    ASSERT_EQ(tail.size(), 16u);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), hole), static_cast<ssize_t>(tail.size()));
    ::close(fd);
    std::FILE* s = std::fopen(path.c_str(), "r");
    ASSERT_NE(s, nullptr);
    open(file, in_file, s, {}, path);
  }
  void TearDown() override {
    if (file) close(file);
  }
  // After the line: the terminator is still to come, and what follows it.
  void expect_rest_of_file() {
    skip_line(file);
    EXPECT_EQ(line(file), 2);
    EXPECT_EQ(get_line(file), "last line here");
    EXPECT_TRUE(end_of_file(file));
  }
};

TEST_F(long_line, GetStopsAtTheLastColumn) {
  std::int64_t taken = 0;
  EXPECT_FAILURE(while (get(file) == '\0')++ taken, &rt::layout_error, "count overflow");
  // Every column up to count_last counted one character; the next one was
  // read and not counted.
  EXPECT_EQ(taken, count_last - 1);
  EXPECT_EQ(col(file), count_last);
  EXPECT_EQ(line(file), 1);
  expect_rest_of_file();
}

TEST_F(long_line, SetColBehindTheColumnStopsAtTheLastColumn) {
  ASSERT_NO_FATAL_FAILURE(set_col(file, 11));
  EXPECT_EQ(col(file), 11);
  EXPECT_FAILURE(set_col(file, 5), &rt::layout_error, "count overflow");
  EXPECT_EQ(col(file), count_last);
  EXPECT_EQ(line(file), 1);
  expect_rest_of_file();
}

// get_line into a string that runs out of memory as it grows on the long
// line: the file steps back to the line's start, with the counters as they
// were, and no part of the line is handed out as a line.
TEST_F(long_line, GetLineWithoutMemoryStartsAgainAtTheLine) {
  std::string into;
  {
    // About a mebibyte of the line is held when the next growth is refused.
    refused_allocations refused(12);
    EXPECT_FAILURE(get_line(file, into), &rt::storage_error, "out of memory for a line");
  }
  EXPECT_EQ(into, "");
  EXPECT_EQ(line(file), 1);
  EXPECT_EQ(col(file), 1);
  EXPECT_EQ(std::ftell(file->stream), 0);
  expect_rest_of_file();
}

}  // namespace
