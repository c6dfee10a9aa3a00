// The library reports the version the project declares.
#include <gtest/gtest.h>

#include <string_view>

#include <coinfold/runtime/version.h>

namespace {

// Three numbers joined by points: major.minor.patch.
bool three_numbers(std::string_view v) {
  int parts = 1;
  bool digits = false;
  for (char c : v) {
    if (c == '.') {
      if (!digits) return false;
      ++parts;
      digits = false;
    } else if (c >= '0' && c <= '9') {
      digits = true;
    } else {
      return false;
    }
  }
  return digits && parts == 3;
}

TEST(Version, IsTheProjectsNumber) {
  const std::string_view v = coinfold::version();
  EXPECT_EQ(v, PROJECT_VERSION_TEXT);
  EXPECT_TRUE(three_numbers(v)) << v;
}

}  // namespace
