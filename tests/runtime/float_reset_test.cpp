// Each scan resets the floating-point unit as start-up does: no setting and
// no exception flag left by an earlier scan or by the caller changes what
// the next scan gives.
#include <gtest/gtest.h>

#include "tests/support/process.h"

namespace {

TEST(ScanFloatReset, CallerControlWordAndEarlierFlagsChangeNothing) {
  struct row {
    const char* label;
    const char* text;
    const char* scale;
    const char* control;
    const char* out;
  };
  const row rows[] = {
      {"inexact unmasked after an inexact scan", "0.075", "2", "35F", "8\n8\n"},
      {"overflow unmasked after an overflowing scan", "1E5000", "2", "372",
       "caught CONSTRAINT_ERROR : s-valdec:57 explicit raise\n"
       "caught CONSTRAINT_ERROR : s-vallld:57 explicit raise\n"},
      {"every exception unmasked", "1E5000", "0", "340",
       "caught CONSTRAINT_ERROR : s-valdec:57 explicit raise\n"
       "caught CONSTRAINT_ERROR : s-vallld:57 explicit raise\n"},
      {"single precision, rounding toward zero", "0.075", "2", "C7F", "8\n8\n"},
      {"the reset word itself", "0.075", "2", "37F", "8\n8\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.label);
    const auto run =
        coinfold::testing::run_process(PROGRAM_fault_float_program, {r.text, r.scale, r.control});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, r.out);
    EXPECT_EQ(run.err, "");
  }
}

}  // namespace
