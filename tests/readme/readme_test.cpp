// The README shows the tour's program and its output as they are, and the
// program writes that output.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/process.h"

namespace {

using coinfold::testing::read_file;

// The text of the first fenced block of the language given at or after
// from, and where that block ends; an empty text when there is none.
std::string fenced_block(const std::string& readme, const std::string& language,
                         std::size_t& from) {
  const std::string open = "\n```" + language + "\n";
  const std::size_t start = readme.find(open, from);
  if (start == std::string::npos) return {};
  const std::size_t body = start + open.size();
  const std::size_t end = readme.find("\n```\n", body - 1);
  if (end == std::string::npos) return {};
  from = end + 4;
  return readme.substr(body, end + 1 - body);
}

TEST(Readme, ShowsTheExampleAndItsOutputAsTheyAre) {
  const std::string readme = read_file(README_PATH);
  const std::string source = read_file(EXAMPLE_SOURCE);
  const std::string output = read_file(EXAMPLE_OUTPUT);
  ASSERT_FALSE(source.empty());
  ASSERT_FALSE(output.empty());
  std::size_t at = 0;
  // The first C++ block is the program; the first text block after it, its
  // output.
  EXPECT_EQ(fenced_block(readme, "cpp", at), source);
  EXPECT_EQ(fenced_block(readme, "text", at), output);
}

TEST(Readme, ExampleWritesWhatTheReadmeShows) {
#ifdef PROGRAM_readme_example
  const auto r = coinfold::testing::run_process(PROGRAM_readme_example, {});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, read_file(EXAMPLE_OUTPUT));
  EXPECT_EQ(r.err, "");
#else
  GTEST_SKIP() << "the example needs {fmt}, which this build did not find";
#endif
}

}  // namespace
