// failure::what: the name and message of the failure, as the report of an
// unhandled failure shows them, made without allocating.
#include <gtest/gtest.h>

#include <exception>
#include <string>

#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/internal/exception_table.h>
#include <coinfold/runtime/io_exceptions.h>
#include "tests/support/allocation_count.h"

namespace {

namespace rt = coinfold::runtime;

// Raises through the callable and returns the text as a string of its own, because the pointer
// from what() should not outlive the handler. Only rt::failure is caught here; an exception of
// another type passes on to the test.
template <class F>
std::string what_of(F&& raise) {
  try {
    raise();
  } catch (const rt::failure& f) {
    return f.what();
  }
  // Reached only when raise() returns normally. The empty string returned after it then fails the
  // caller's comparison too.
  ADD_FAILURE() << "nothing raised";
  return {};
}

TEST(FailureWhat, NameAndMessage) {
  // The longest message kept: 300 characters raised below leave 200, so with the 19 of
  // "CONSTRAINT_ERROR : " the whole text has 219.
  const std::string m200(200, 'm');
  // The raise member is a plain function pointer, so the lambdas in the table can capture nothing.
  // An empty message and a missing one both give the name alone, without the separator.
  struct {
    const char* label;
    void (*raise)();
    std::string want;
  } cases[] = {
      {"range check", [] { rt::rcheck_12("coinfold", 14); },
       "CONSTRAINT_ERROR : coinfold:14 range check failed"},
      {"empty message", [] { rt::raise_exception(&rt::program_error, ""); }, "PROGRAM_ERROR"},
      {"no message", [] { rt::raise_exception(&rt::storage_error); }, "STORAGE_ERROR"},
      {"file layer", [] { rt::raise_exception(&rt::data_error, "a-tigeau:59"); },
       "RUNTIME.IO_EXCEPTIONS.DATA_ERROR : a-tigeau:59"},
      {"message cut to 200",
       [] { rt::raise_exception(&rt::constraint_error, std::string(300, 'm')); },
       "CONSTRAINT_ERROR : " + m200},
      {"carriage return kept", [] { rt::raise_exception(&rt::use_error, "a\rb"); },
       "RUNTIME.IO_EXCEPTIONS.USE_ERROR : a\rb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(what_of(c.raise), c.want);
  }
}

TEST(FailureWhat, ReadsTheOccurrenceOfItsOwnIdentityOnly) {
  try {
    rt::raise_exception(&rt::end_error, "a-textio:506");
  } catch (const rt::failure& f) {
    EXPECT_STREQ(f.what(), "RUNTIME.IO_EXCEPTIONS.END_ERROR : a-textio:506");
    // A later failure, handled, leaves an occurrence of another identity.
    try {
      rt::raise_exception(&rt::constraint_error, "later");
    } catch (const rt::failure&) {
    }
    // The text is put together at the call, not at the raise: the current occurrence now belongs
    // to constraint_error, so only the name of end_error is left.
    EXPECT_STREQ(f.what(), "RUNTIME.IO_EXCEPTIONS.END_ERROR");
  }
  // A failure made by hand reads the current occurrence all the same.
  rt::failure copy(&rt::program_error);
  rt::set_current_occurrence(&rt::program_error, "kept");
  EXPECT_STREQ(copy.what(), "PROGRAM_ERROR : kept");
}

TEST(FailureWhat, AStandardHandlerTakesAFailure) {
  try {
    rt::raise_exception(&rt::data_error, "a-tigeau:59");
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "RUNTIME.IO_EXCEPTIONS.DATA_ERROR : a-tigeau:59");
    // The handler sees only the standard base, yet the object is still the failure, with its
    // identity intact.
    const auto* f = dynamic_cast<const rt::failure*>(&e);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->id(), &rt::data_error);
  }
  // The run time's catch-all still takes it as the failure it is.
  std::string seen;
  rt::on_others([] { rt::rcheck_12("coinfold", 14); },
                [&](const rt::exception_occurrence& x) { seen = rt::exception_name(x); });
  EXPECT_EQ(seen, "CONSTRAINT_ERROR");
}

TEST(FailureWhat, LongNameIsCut) {
  const std::string name(300, 'N');
  // Passing true registers the name when it is unknown. Only the name is cut, from 300 to 256
  // characters; the separator and message still follow, 260 in all.
  rt::exception_id e = rt::internal_exception(name, true);
  const std::string text = what_of([e] { rt::raise_exception(e, "x"); });
  EXPECT_EQ(text, std::string(256, 'N') + " : x");
}

TEST(FailureWhat, AllocatesNothing) {
  try {
    rt::rcheck_10("coinfold", 7);
  } catch (const rt::failure& f) {
    // Counted inside the handler, so that what the raise itself allocates stays out. The result is
    // held as a bare pointer, since a std::string could allocate and spoil the count.
    const long before = coinfold::testing::allocation_count();
    const char* text = f.what();
    EXPECT_EQ(coinfold::testing::allocation_count(), before);
    EXPECT_STREQ(text, "CONSTRAINT_ERROR : coinfold:7 overflow check failed");
  }
}

}  // namespace
