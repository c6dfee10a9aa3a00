// Out of memory inside the failure operations that allocate for the caller
// is storage_error naming what could not be made, and it is taken by every
// kind of handler.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>

#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/internal/exception_table.h>
#include <coinfold/runtime/io_exceptions.h>
#include "tests/support/allocation_count.h"
#include "tests/support/failure.h"

namespace {

namespace rt = coinfold::runtime;
using coinfold::testing::refused_allocations;

class OutOfMemory : public ::testing::Test {
 protected:
  // Both tables are filled while memory can still be had, so that a refusal in a test body falls
  // on the operation under test and not on this set-up.
  void SetUp() override {
    rt::initialize_exception_table();
    rt::initialize_io_exceptions();
  }
};

TEST_F(OutOfMemory, EachAllocatingOperationRaisesStorageError) {
  rt::exception_occurrence x;
  rt::set_current_occurrence(&rt::constraint_error, "coinfold:14 range check failed");
  // The saved copy in x is what the later rows work on. It is made before any refusal begins.
  rt::save_occurrence(x, rt::current_occurrence());
  const struct {
    const char* label;
    // A std::function rather than a function pointer, because some rows capture x by reference.
    // The two names to be looked up must be unregistered, or no identity would have to be made.
    std::function<void()> op;
    const char* message;
  } cases[] = {
      {"string_to_eid", [] { rt::string_to_eid("NOT_YET_REGISTERED"); },
       "out of memory for an identity"},
      {"string_to_eo", [] { rt::string_to_eo("Exception name: ALSO_NOT_REGISTERED\n"); },
       "out of memory for an identity"},
      {"save_occurrence", [&] { rt::save_occurrence(x); }, "out of memory for an occurrence"},
      {"exception_information", [&] { rt::exception_information(x); },
       "out of memory for an information text"},
      {"eo_to_string", [&] { rt::eo_to_string(x); }, "out of memory for an information text"},
      {"eid_to_string", [] { rt::eid_to_string(&rt::constraint_error); },
       "out of memory for a name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_FAILURE(
        {
          refused_allocations refused;
          c.op();
        },
        &rt::storage_error, c.message);
    // The refusal ended with the block above, so the same operation now succeeds: running out of
    // memory left nothing behind that blocks a second try.
    EXPECT_NO_THROW(c.op());
  }
}

// A refused identity leaves nothing half registered.
TEST_F(OutOfMemory, ARefusedIdentityIsNotRegistered) {
  const int before = rt::registered_exceptions_count();
  // Two different allowances move the point at which the registration runs out of memory; the
  // outcome must be the same for both.
  for (long allowed : {0L, 1L}) {
    SCOPED_TRACE(allowed);
    EXPECT_FAILURE(
        {
          refused_allocations refused(allowed);
          rt::string_to_eid("REFUSED_IDENTITY");
        },
        &rt::storage_error, "out of memory for an identity");
    EXPECT_EQ(rt::registered_exceptions_count(), before);
    // With false the call only looks the name up, so nullptr shows that the table does not know
    // it.
    EXPECT_EQ(rt::internal_exception("REFUSED_IDENTITY", false), nullptr);
  }
  const rt::exception_id made = rt::string_to_eid("REFUSED_IDENTITY");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(rt::exception_name(made), "REFUSED_IDENTITY");
}

TEST_F(OutOfMemory, EveryHandlerTakesItAndAUsersBadAllocKeepsItsType) {
  // The name CONSTRAINT_ERROR has 16 characters, one more than libstdc++ keeps inside the string
  // object, so returning it must allocate.
  const auto refused_name = [] {
    refused_allocations refused;
    rt::eid_to_string(&rt::constraint_error);  // longer than a string holds in place
  };
  // Each of the three handlers below adds one: on_failure by identity, on_others, and a plain
  // catch that checks the identity.
  int taken = 0;
  rt::on_failure(&rt::storage_error, refused_name,
                 [&](const rt::exception_occurrence&) { ++taken; });
  rt::on_others(refused_name, [&](const rt::exception_occurrence&) { ++taken; });
  try {
    refused_name();
  } catch (const rt::failure& f) {
    if (f.id() == &rt::storage_error) ++taken;
  }
  EXPECT_EQ(taken, 3);

  // Thrown by the caller's own code, this std::bad_alloc is not turned into storage_error. It
  // passes both on_failure and on_others, and not_taken fails the test if either of them takes it.
  const auto users_own = [] { throw std::bad_alloc(); };
  const auto not_taken = [](const rt::exception_occurrence&) { ADD_FAILURE() << "taken"; };
  EXPECT_THROW(rt::on_failure(&rt::storage_error, users_own, not_taken), std::bad_alloc);
  EXPECT_THROW(rt::on_others(users_own, not_taken), std::bad_alloc);
}

}  // namespace
