// Checks a raised failure's identity and its exact message together.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include <coinfold/runtime/exceptions.h>

namespace coinfold::testing {

// Runs fn, which must raise; returns a copy of the occurrence it left.
template <class F>
runtime::exception_occurrence raised_by(F&& fn) {
  try {
    fn();
  } catch (const runtime::failure& f) {
    EXPECT_EQ(f.id(), runtime::current_occurrence().id);
    return runtime::current_occurrence();
  }
  ADD_FAILURE() << "nothing raised";
  return {};
}

// Runs fn, which must raise identity with message.
template <class F>
void expect_failure(F&& fn, runtime::exception_id identity, std::string_view message) {
  runtime::exception_occurrence x = raised_by(fn);
  if (!x.id) return;
  EXPECT_EQ(x.id, identity) << "raised " << x.id->full_name;
  EXPECT_EQ(runtime::exception_message(x), message);
}

}  // namespace coinfold::testing

// The same, naming the statement and the line in a failed check.
#define EXPECT_FAILURE(statement, identity, message)                            \
  do {                                                                          \
    SCOPED_TRACE(#statement);                                                   \
    ::coinfold::testing::expect_failure([&] { statement; }, identity, message); \
  } while (0)
