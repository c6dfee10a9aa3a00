// Threads in real programs: whole lines on a shared standard output, faults
// handled on the thread that faulted, and a worker's unhandled failure
// reported as the main procedure's would be.
//
// This file builds two test binaries: the faults raise from a signal
// handler, which the thread sanitizer reports itself, so they are compiled
// only into the binary that its build leaves out (THREAD_FAULT_TESTS).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace {

using coinfold::testing::run_process;

std::string report(const char* name, const char* message) {
  return std::string("\nraised ") + name + " : " + message + "\n";
}

// The report, the shutdown walk that closes the main thread's files first,
// and status 1.
void expect_worker_ends_process(const char* scenario, const std::string& err) {
  SCOPED_TRACE(scenario);
  coinfold::testing::temp_dir dir;
  const std::string path = dir.file("main.txt");
  const auto r = run_process(PROGRAM_thread_program, {scenario, path});
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "main's line\n");
  EXPECT_EQ(r.err, err);
  EXPECT_EQ(coinfold::testing::read_file(path), "main's file\n");
}

#ifndef THREAD_FAULT_TESTS

// Every call reaches standard output whole, so each thread's lines come out
// whole and in its own order; the line counter loses no call.
TEST(ThreadProcess, LinesFromEightThreadsComeOutWhole) {
  constexpr int threads = 8;
  constexpr int lines_each = 600;
  const auto r = run_process(PROGRAM_thread_program, {"lines"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  std::istringstream in(r.out);
  std::map<int, int> next;
  std::string line;
  std::string last;
  int blank = 0;
  int counted = 0;  // lines the line counter must have seen
  while (std::getline(in, line)) {
    int t = -1;
    int i = -1;
    char rest = 0;
    if (line.empty()) {
      ++blank;
      ++counted;
    } else if (std::sscanf(line.c_str(), "thread %d line %d%c", &t, &i, &rest) == 2) {
      EXPECT_EQ(i, next[t]) << line;
      next[t] = i + 1;
      if (i % 3 != 2) ++counted;
    } else {
      last = line;
    }
  }
  EXPECT_EQ(next.size(), static_cast<std::size_t>(threads));
  for (const auto& [t, n] : next) EXPECT_EQ(n, lines_each) << "thread " << t;
  EXPECT_EQ(blank, threads * lines_each / 100 * 2);
  EXPECT_EQ(last, "line " + std::to_string(1 + counted));
  EXPECT_EQ(r.out.back(), '\n');
}

TEST(ThreadProcess, UnhandledFailureInAWorkerEndsTheProcess) {
  expect_worker_ends_process("worker_unhandled",
                             report("CONSTRAINT_ERROR", "thread_program:42 range check failed"));
}

TEST(ThreadProcess, UnhandledFailureInAPlainThreadIsReported) {
  const auto r = run_process(PROGRAM_thread_program, {"plain_thread_unhandled"});
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "main's line\n");
  EXPECT_EQ(r.err, report("PROGRAM_ERROR", "plain thread"));
}

#else

TEST(ThreadFaultProcess, WorkerFaultsAreHandledOnTheWorker) {
  const auto r = run_process(PROGRAM_thread_program, {"worker_faults"});
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "caught STORAGE_ERROR : stack overflow (or erroneous memory access)\n"
            "caught STORAGE_ERROR : stack overflow (or erroneous memory access)\n"
            "caught PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION\n"
            "caught PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION\n"
            "worker went on\n"
            "main went on\n");
  EXPECT_EQ(r.err, "");
}

TEST(ThreadFaultProcess, ThreadScopeCoversAPlainThread) {
  const auto r = run_process(PROGRAM_thread_program, {"scoped_thread_overflow"});
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "caught STORAGE_ERROR : stack overflow (or erroneous memory access)\n"
            "main went on\n");
  EXPECT_EQ(r.err, "");
}

TEST(ThreadFaultProcess, NestedScopesKeepTheThreadCovered) {
  const auto r = run_process(PROGRAM_thread_program, {"nested_scopes"});
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "caught STORAGE_ERROR : stack overflow (or erroneous memory access)\n"
            "caught STORAGE_ERROR : stack overflow (or erroneous memory access)\n"
            "main went on\n");
  EXPECT_EQ(r.err, "");
}

// Where the stack ends varies from run to run, and so does whether the
// overflow comes in these frames or inside the allocator, whose lock is
// held then. Either way the report comes: each run is killed should it
// hang, which its status then shows.
TEST(ThreadFaultProcess, OverflowInsideTheAllocatorIsReported) {
  for (const char* scenario : {"allocating_overflow", "allocating_overflow_in_thread"}) {
    SCOPED_TRACE(scenario);
    for (int round = 0; round < 20; ++round) {
      const auto r = run_process(
          "/bin/sh",
          {"-c", "exec timeout -s KILL 60 " + coinfold::testing::launcher() + "\"$0\" \"$1\"",
           PROGRAM_thread_program, scenario});
      EXPECT_EQ(r.status, 1) << "round " << round;
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, report("STORAGE_ERROR", "stack overflow (or erroneous memory access)"));
    }
  }
}

// A fault in the library's own code while it holds one of its locks: the
// registry's lookup of a name faults under the program lock, a put to a
// standard file under that file's stream lock.
// The handler takes the fault, then the other thread takes every lock the
// library has (a lookup in the registry, a shutdown registration, a file
// created and closed, a line to each standard file); with a lock left held
// it would wait for ever, and the run is killed.
TEST(ThreadFaultProcess, FaultUnderALibraryLockLeavesItFree) {
  const std::string caught = "caught PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION\n";
  const std::string plain = "plain catch: PROGRAM_ERROR : EXCEPTION_ACCESS_VIOLATION\n";
  const std::string every_lock = "found LOCKS.FREE\nstandard output at line 3\nwent on\n";
  for (const char* lock :
       {"registry", "registry_plain_catch", "standard_output", "standard_error"}) {
    for (const char* where : {"main", "worker"}) {
      SCOPED_TRACE(std::string(lock) + " on " + where);
      coinfold::testing::temp_dir dir;
      const std::string path = dir.file("after.txt");
      coinfold::testing::process_options options;
      options.kill_after_seconds = 30;
      const auto r =
          run_process(PROGRAM_thread_program, {"lock_fault", lock, where, path}, options);
      EXPECT_FALSE(r.timed_out);
      EXPECT_EQ(r.signal, 0);
      EXPECT_EQ(r.status, 0);
      if (std::string_view(lock) == "registry_plain_catch" && r.out.starts_with(plain))
        EXPECT_EQ(r.out, plain + every_lock);
      else
        EXPECT_EQ(r.out, caught + every_lock);
      EXPECT_EQ(r.err, "standard error\n");
      EXPECT_EQ(coinfold::testing::read_file(path), "file\n");
    }
  }
}

// The program under a stack limit of 1 MiB, which is also its threads' stack
// size: the recursions that overflow inside the allocator take an eighth of
// the time (which counts under a sanitizer). Killed should it hang.
coinfold::testing::process_result run_on_small_stacks(const std::vector<std::string>& args) {
  std::vector<std::string> words = {
      "-c", "ulimit -s 1024 || exit 77; exec " + coinfold::testing::launcher() + "\"$0\" \"$@\"",
      PROGRAM_thread_program};
  words.insert(words.end(), args.begin(), args.end());
  coinfold::testing::process_options options;
  options.kill_after_seconds = 30;
  return run_process("/bin/sh", words, options);
}

// A stack overflow inside the allocator, which holds its lock once a thread
// has run and may have left the heap half changed, is not resumable: the
// handler around it does not run, nor does the code after it that would
// wait for that lock. The process ends with the report, status 1, on the
// main thread, after a thread has run and in a runtime::thread; with the
// trace asked for, the trace comes first, and the global action is not
// called. Where the stack ends varies from run to run, so each is run many
// times, each run killed should it hang.
TEST(ThreadFaultProcess, OverflowInsideTheAllocatorIsNotResumable) {
  const std::string stack_overflow =
      report("STORAGE_ERROR", "stack overflow (or erroneous memory access)");
  const std::string trace =
      "\nUnhandled Exception raised\nException name: STORAGE_ERROR\n"
      "Message: stack overflow (or erroneous memory access)\n";
  struct {
    const char* scenario;
    std::string err;
  } const runs[] = {
      {"handled_in_allocator_main", stack_overflow},
      {"handled_in_allocator_after_thread", stack_overflow},
      {"handled_in_allocator_in_thread", stack_overflow},
      {"handled_in_allocator_traced", trace + stack_overflow},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.scenario);
    for (int round = 0; round < 10; ++round) {
      const auto r = run_on_small_stacks({run.scenario});
      if (r.status == 77) GTEST_SKIP() << "the shell may not set the stack limit";
      EXPECT_FALSE(r.timed_out) << "round " << round;
      EXPECT_EQ(r.signal, 0);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, run.err);
    }
  }
}

// The same fault unhandled, with a file of the faulting thread open: the
// files are flushed where they stand, the unfinished lines ended, and
// neither closed nor freed (the allocator's lock is held), before the
// report.
TEST(ThreadFaultProcess, OverflowInsideTheAllocatorFlushesTheFiles) {
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    coinfold::testing::temp_dir dir;
    const std::string path = dir.file("main.txt");
    const auto r = run_on_small_stacks({"unhandled_in_allocator", path});
    if (r.status == 77) GTEST_SKIP() << "the shell may not set the stack limit";
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "main's line\n");
    EXPECT_EQ(r.err, report("STORAGE_ERROR", "stack overflow (or erroneous memory access)"));
    EXPECT_EQ(coinfold::testing::read_file(path), "main's file\n");
  }
}

TEST(ThreadFaultProcess, UnhandledFaultInAWorkerEndsTheProcess) {
  expect_worker_ends_process(
      "worker_overflow_unhandled",
      report("STORAGE_ERROR", "stack overflow (or erroneous memory access)"));
}

#endif

}  // namespace
