// A page of doc/ shows its example program and the output as they are, and
// the program, built and run, writes that output.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/process.h"

namespace coinfold::testing {

// The text of the first fenced block of the language given at or after
// from, and where that block ends; an empty text when there is none.
inline std::string fenced_block(const std::string& page, const std::string& language,
                                std::size_t& from) {
  const std::string open = "\n```" + language + "\n";
  const std::size_t start = page.find(open, from);
  if (start == std::string::npos) return {};
  const std::size_t body = start + open.size();
  const std::size_t end = page.find("\n```\n", body - 1);
  if (end == std::string::npos) return {};
  from = end + 4;
  return page.substr(body, end + 1 - body);
}

// The first C++ block of the page is the source; the first text block
// after it, the output; the program run with args writes it.
inline void check_page(const std::string& page_path, const std::string& source_path,
                       const std::string& program, const std::vector<std::string>& args) {
  const std::string page = read_file(page_path);
  const std::string source = read_file(source_path);
  ASSERT_FALSE(source.empty());
  std::size_t at = 0;
  EXPECT_EQ(fenced_block(page, "cpp", at), source);
  const std::string output = fenced_block(page, "text", at);
  ASSERT_FALSE(output.empty());
  const auto r = run_process(program, args);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, output);
  EXPECT_EQ(r.err, "");
}

}  // namespace coinfold::testing
