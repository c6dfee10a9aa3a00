// Processor faults become failures: real programs fault, and their exit
// status and the exact bytes of their output are compared.
//
// This file builds two test binaries. The sanitizers' own checks stop some
// of the programs before the processor faults, or answer a fault with their
// own report; those cases are compiled only into the binary that the
// sanitizer build leaves out (FAULT_TEST_NO_SANITIZE).
#include <gtest/gtest.h>

#include <csignal>
#include <span>
#include <string>

#include "tests/support/process.h"

namespace {

struct expected_run {
  const char* scenario;
  int status;
  int signal;
  std::string out;
  std::string err;
};

std::string report(const char* name, const char* message) {
  return std::string("\nraised ") + name + " : " + message + "\n";
}

const std::string access_violation = report("PROGRAM_ERROR", "EXCEPTION_ACCESS_VIOLATION");
const std::string stack_overflow =
    report("STORAGE_ERROR", "stack overflow (or erroneous memory access)");
const std::string unhandled_signal = report("PROGRAM_ERROR", "unhandled signal");

expected_run unhandled(const char* scenario, const std::string& err) {
  return {scenario, 1, 0, "", err};
}

void check_runs(std::span<const expected_run> runs) {
  for (const expected_run& run : runs) {
    SCOPED_TRACE(run.scenario);
    const auto r = coinfold::testing::run_process(PROGRAM_fault_program, {run.scenario});
    EXPECT_EQ(r.signal, run.signal);
    EXPECT_EQ(r.status, run.status);
    EXPECT_EQ(r.out, run.out);
    EXPECT_EQ(r.err, run.err);
  }
}

#ifndef FAULT_TEST_NO_SANITIZE

#if defined(__aarch64__)
// A scenario that runs to its end: the processor does not trap there.
expected_run no_trap(const char* scenario) {
  return {scenario, 0, 0, "", ""};
}
#endif

TEST(FaultProcess, UnhandledFaultIsReportedUnderItsName) {
  const expected_run runs[] = {
    unhandled("odd_below_readable", access_violation),
    unhandled("aligned_below_readable", stack_overflow),
    unhandled("aligned_below_unreadable", access_violation),
    unhandled("overflow_stack", stack_overflow),
    unhandled("read_far_below_stack", access_violation),
#if defined(__x86_64__)
    unhandled("divide_float", report("CONSTRAINT_ERROR", "EXCEPTION_FLT_DIVIDE_BY_ZERO")),
    unhandled("overflow_float", report("CONSTRAINT_ERROR", "EXCEPTION_FLT_OVERFLOW")),
    unhandled("underflow_float", report("CONSTRAINT_ERROR", "EXCEPTION_FLT_UNDERFLOW")),
    unhandled("invalid_float", report("CONSTRAINT_ERROR", "EXCEPTION_FLT_INVALID_OPERATION")),
    unhandled("denormal_operand", report("CONSTRAINT_ERROR", "EXCEPTION_FLT_DENORMAL_OPERAND")),
    unhandled("overflow_x87_stack", report("PROGRAM_ERROR", "EXCEPTION_FLT_STACK_CHECK")),
    unhandled("misaligned_with_alignment_check",
              report("CONSTRAINT_ERROR", "EXCEPTION_DATATYPE_MISALIGNMENT")),
    unhandled("single_step", report("PROGRAM_ERROR", "EXCEPTION_SINGLE_STEP")),
    unhandled("inexact_float", unhandled_signal),
#elif defined(__aarch64__)
    // Floating-point traps cannot be enabled (feenableexcept fails), and
    // only the exclusive loads check alignment.
    no_trap("divide_float"),
    no_trap("overflow_float"),
    no_trap("underflow_float"),
    no_trap("invalid_float"),
    no_trap("inexact_float"),
    unhandled("misaligned_exclusive",
              report("CONSTRAINT_ERROR", "EXCEPTION_DATATYPE_MISALIGNMENT")),
#endif
    unhandled("breakpoint", unhandled_signal),
    unhandled("illegal_instruction", unhandled_signal),
    unhandled("sent_signal", unhandled_signal),
  };
  check_runs(runs);
}

// clang has no exception regions around instructions that may fault, only
// around calls: the unwinder stops at the faulting frame, and the failure is
// reported, or taken by its handler, without the clean-up of the frames
// between.
#ifdef __clang__
const std::string frames_cleaned_up;
#else
const std::string frames_cleaned_up = "faulting frame cleaned up\ncalling frame cleaned up\n";
#endif

// Where the stack runs out depends on where the system placed it, so each
// frame size is run a few times.
TEST(FaultProcess, StackOverflowWithFramesOfAnySize) {
  for (const char* kind : {"framed", "inlined"}) {
    for (const char* size : {"64", "512", "3000", "4096", "16384", "65536"}) {
      const std::string scenario = std::string("overflow_") + kind + "_" + size;
      for (int round = 0; round < 4; ++round) {
        const expected_run runs[] = {unhandled(scenario.c_str(), stack_overflow)};
        check_runs(runs);
      }
    }
  }
}

// The main thread's stack reaches as far as its limit, which the program
// is given by whoever starts it: an overflow is found under a limit far
// below the usual one and under one far above it. A limit the shell may
// not set skips the row.
TEST(FaultProcess, StackOverflowUnderAnyStackLimit) {
  for (const char* limit_kib : {"1024", "65536"}) {
    for (const char* scenario : {"overflow_framed_64", "overflow_inlined_65536"}) {
      SCOPED_TRACE(std::string(limit_kib) + " KiB, " + scenario);
      const auto r = coinfold::testing::run_process(
          "/bin/sh", {"-c",
                      std::string("ulimit -s ") + limit_kib + " 2>/dev/null || exit 77; exec " +
                          coinfold::testing::launcher() + "\"$0\" \"$1\"",
                      PROGRAM_fault_program, scenario});
      if (r.status == 77) GTEST_SKIP() << "the shell may not set the stack limit " << limit_kib;
      EXPECT_EQ(r.signal, 0);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, stack_overflow);
    }
  }
}

TEST(FaultProcess, FramesBetweenFaultAndHandlerCleanUp) {
  const expected_run runs[] = {
      {"cleanup", 1, 0, frames_cleaned_up, access_violation},
  };
  check_runs(runs);
}

TEST(FaultProcess, HandlerIsReachedWhereTheUnwinderStops) {
  const auto r = coinfold::testing::run_process(PROGRAM_fault_program, {"handled_across_frames"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // Whether the guard of the frame that calls the recursion is cleaned up
  // depends on what the compiler found out about the call.
  std::string out = r.out;
  for (std::size_t at; (at = out.find("guard cleaned up\n")) != std::string::npos;)
    out.erase(at, 17);
  EXPECT_EQ(out, frames_cleaned_up +
                     "caught PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION\n"
                     "caught STORAGE_ERROR : stack overflow (or erroneous memory access)\n"
                     "caught STORAGE_ERROR : stack overflow (or erroneous memory access)\n"
                     "went on\n");
}

// A plain catch takes a fault in the try block's own frame and in any
// callee under g++. Under clang only where the unwinder gets there: not from
// the faulting frame when it holds the try itself, nor across a call clang
// took for one that cannot throw (to a callee that makes no calls); the
// landing of the on_others around takes the failure then.
TEST(FaultProcess, PlainCatchOfAFault) {
  const std::string plain = "plain catch: PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION\n";
#ifdef __clang__
  const std::string passed_by = "caught PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION\n";
#else
  const std::string& passed_by = plain;
#endif
  const expected_run runs[] = {
      {"plain_catches", 0, 0, passed_by + passed_by + plain + "went on\n", ""},
  };
  check_runs(runs);
}

TEST(FaultProcess, HandlerCatchesEveryFaultAndProgramGoesOn) {
  const expected_run runs[] = {
      {"handled", 0, 0,
       "caught PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION\n"
       "caught PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION\n"
       "caught STORAGE_ERROR : stack overflow (or erroneous memory access)\n"
       "caught STORAGE_ERROR : stack overflow (or erroneous memory access)\n"
#if defined(__x86_64__)
       "caught CONSTRAINT_ERROR : EXCEPTION_FLT_DIVIDE_BY_ZERO\n"
       "caught CONSTRAINT_ERROR : EXCEPTION_FLT_DIVIDE_BY_ZERO\n"
#endif
       "went on\n",
       ""},
  };
  check_runs(runs);
}

TEST(FaultProcess, FaultDuringShutdownIsReported) {
  const expected_run runs[] = {
      unhandled("fault_at_shutdown",
                report("PROGRAM_ERROR", "stack overflow (or erroneous memory access)")),
  };
  check_runs(runs);
}

TEST(FaultProcess, TracebackStartsAtTheFault) {
  const auto r = coinfold::testing::run_process(PROGRAM_fault_program, {"traceback"});
  EXPECT_EQ(r.status, 1);
  const std::string head =
      "\nExecution terminated by unhandled exception\nException name: PROGRAM_ERROR\n"
      "Message: EXCEPTION_ACCESS_VIOLATION\nCall stack traceback locations:\n0x";
  ASSERT_TRUE(r.err.starts_with(head)) << r.err;
  const auto function = std::stoull(r.out, nullptr, 16);
  const auto first = std::stoull(r.err.substr(head.size()), nullptr, 16);
  EXPECT_GE(first, function);
  EXPECT_LT(first, function + 256);
}

TEST(FaultProcess, OverflowWhereNoCleanUpWasExpectedIsStillReported) {
  const auto r =
      coinfold::testing::run_process(PROGRAM_fault_program, {"overflow_in_nothrow_code"});
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, stack_overflow);
}

TEST(FaultProcess, UnfinishedLineIsEndedBeforeTheReport) {
  const auto r = coinfold::testing::run_process(PROGRAM_fault_text_program, {});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "partial\n");
  EXPECT_EQ(r.err, access_violation);

  // Both streams into one pipe show the order in which the bytes were written.
  const auto merged = coinfold::testing::run_process(
      "/bin/sh",
      {"-c", "exec " + coinfold::testing::launcher() + "\"$0\" 2>&1", PROGRAM_fault_text_program});
  EXPECT_EQ(merged.status, 1);
  EXPECT_EQ(merged.out, "partial\n" + access_violation);
}

#else

TEST(FaultProcessNoSanitize, UnhandledFaultIsReportedUnderItsName) {
  const expected_run runs[] = {
    unhandled("read_null", access_violation),
    unhandled("write_null", access_violation),
#if defined(__aarch64__)
    // The quotient of a division by zero is 0.
    {"divide_int", 0, 0, "", ""},
#else
    unhandled("divide_int", report("CONSTRAINT_ERROR", "EXCEPTION_INT_DIVIDE_BY_ZERO")),
#endif
  };
  check_runs(runs);
}

// Once start has returned, the fault is the platform's again, or the
// program's when it had set an action of its own before start; so is a
// fault signal another process sends.
TEST(FaultProcessNoSanitize, FaultAfterStartReturnsTakesDefaultAction) {
  const expected_run runs[] = {{"after_return", -1, SIGSEGV, "", ""},
                               {"after_return_sent", -1, SIGSEGV, "", ""},
                               {"after_return_own_action", 3, 0, "own action\n", ""}};
  check_runs(runs);
}

#endif

}  // namespace
