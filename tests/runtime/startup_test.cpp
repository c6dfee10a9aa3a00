// The start-up, shutdown and unhandled-failure report, seen from outside:
// real processes, exact bytes and exit status.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "tests/support/process.h"

extern char** environ;

namespace {

using coinfold::testing::run_process;

coinfold::testing::process_result scenario(const std::vector<std::string>& args) {
  return run_process(PROGRAM_runtime_program, args);
}

struct report_case {
  const char* scenario;
  const char* out;
  const char* err;
  int status;
};

TEST(StartupProcess, ReportsAndStatus) {
  const std::string m200(200, 'm');
  const std::string long_report = "\nraised CONSTRAINT_ERROR : " + m200 + "\n";
  const report_case cases[] = {
      {"", "", "", 0},
      {"rcheck_12", "", "\nraised CONSTRAINT_ERROR : coinfold:14 range check failed\n", 1},
      {"empty_message", "", "\nraised PROGRAM_ERROR\n", 1},
      {"data_error", "", "\nraised RUNTIME.IO_EXCEPTIONS.DATA_ERROR : a-tigeau:59\n", 1},
      {"carriage_return", "", "\nraised CONSTRAINT_ERROR : ab\nc\n", 1},
      {"long_message", "", long_report.c_str(), 1},
      {"abort_signal", "", "\nExecution terminated by abort of environment task\n", 1},
      {"bad_alloc", "", "\nraised STORAGE_ERROR\n", 1},
      {"std_exception", "", "\nraised PROGRAM_ERROR : not a failure\n", 1},
      {"foreign", "", "\nraised PROGRAM_ERROR\n", 1},
      {"std_handler", "CONSTRAINT_ERROR : coinfold:14 range check failed\n", "", 0},
      {"std_handler_rethrows", "", "\nraised RUNTIME.IO_EXCEPTIONS.DATA_ERROR : a-tigeau:59\n", 1},
      {"exit_status_7", "", "", 7},
      {"cleanup", "cleanup ran\n", "\nraised CONSTRAINT_ERROR : coinfold:14 range check failed\n",
       1},
      {"final_failure_empty", "new entry finalized\nold entry finalized\n",
       "\nraised PROGRAM_ERROR : exception RUNTIME.IO_EXCEPTIONS.USE_ERROR raised during "
       "finalization\n",
       1},
      {"final_failure_message", "", "\nraised PROGRAM_ERROR : second\n", 1},
      {"final_failure_empty_first", "",
       "\nraised PROGRAM_ERROR : exception RUNTIME.IO_EXCEPTIONS.USE_ERROR raised during "
       "finalization\n",
       1},
      {"moxfinal_twice", "old entry finalized\n", "", 0},
      {"float_control", "0x037f\n", "", 0},
      {"noexcept_failure", "", "\nraised CONSTRAINT_ERROR : coinfold:14 range check failed\n", 1},
      {"final_foreign", "old entry finalized\n",
       "\nraised PROGRAM_ERROR : exception STORAGE_ERROR raised during finalization\n", 1},
      // Out of a noexcept function the walk still goes on to the older
      // entries, and the report being written stays the one given.
      {"noexcept_final", "new entry finalized\nold entry finalized\n",
       "\nraised PROGRAM_ERROR : boom\n", 1},
      {"noexcept_final_other", "new entry finalized\nold entry finalized\n",
       "\nraised PROGRAM_ERROR : not a failure\n", 1},
      {"noexcept_final_reporting", "new entry finalized\nold entry finalized\n",
       "\nraised CONSTRAINT_ERROR : original\n", 1},
      {"raise_at_exit", "", "\nraised CONSTRAINT_ERROR : coinfold:14 range check failed\n", 1},
      {"arg_out_of_range", "", "\nraised CONSTRAINT_ERROR : startup:", 1},
      {"env_out_of_range", "", "\nraised CONSTRAINT_ERROR : startup:", 1},
      {"trace_unhandled", "",
       "\nUnhandled Exception raised\nException name: CONSTRAINT_ERROR\nMessage: coinfold:14 "
       "range check failed\n\nraised CONSTRAINT_ERROR : coinfold:14 range check failed\n",
       1},
      {"trace_every", "handled\n",
       "\nException raised\nException name: RUNTIME.IO_EXCEPTIONS.DATA_ERROR\nMessage: handled\n"
       "\nUnhandled Exception raised\nException name: CONSTRAINT_ERROR\nMessage: unhandled:1 "
       "explicit raise\n\nraised CONSTRAINT_ERROR : unhandled:1 explicit raise\n",
       1},
  };
  for (const report_case& c : cases) {
    SCOPED_TRACE(c.scenario);
    auto r = scenario({c.scenario});
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    std::string err = c.err;
    if (err.ends_with("startup:")) {
      EXPECT_TRUE(r.err.starts_with(err)) << r.err;
      EXPECT_TRUE(r.err.ends_with(" index check failed\n")) << r.err;
    } else {
      EXPECT_EQ(r.err, err);
    }
  }
}

TEST(StartupProcess, RangeCheckReportIsExactly58Bytes) {
  auto r = scenario({"rcheck_12"});
  EXPECT_EQ(r.err.size(), 58u);
  EXPECT_EQ(r.status, 1);
}

TEST(StartupProcess, ArgumentsAndEnvironment) {
  auto r = scenario({"args", "two words", ""});
  EXPECT_EQ(r.out, std::string("[") + PROGRAM_runtime_program + "][args][two words][]\n");
  const std::string program = PROGRAM_runtime_program;
  r = scenario({"fill_exactly", "", "abc"});
  EXPECT_EQ(r.out, std::to_string(program.size()) + "#12#0#3# # 1\n");
  EXPECT_EQ(r.status, 0);
  r = scenario({"env_added"});
  EXPECT_EQ(r.out, "1 COINFOLD_ADDED=yes\n");
}

// The writes a program makes on its standard error: in a pipe in packet
// mode each write stays a packet of its own, and each read takes one.
std::vector<std::string> stderr_writes(const std::vector<std::string>& args) {
  int fds[2];
  if (pipe2(fds, O_DIRECT | O_CLOEXEC) != 0) return {"no packet pipe"};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> words = {"/bin/sh", "-c",
                                    "exec " + coinfold::testing::launcher() + "\"$@\"", "sh",
                                    PROGRAM_runtime_program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::vector<std::string> writes;
  if (rc == 0) {
    char packet[4096];
    for (ssize_t n; (n = read(fds[0], packet, sizeof packet)) > 0;) writes.emplace_back(packet, n);
    int status = 0;
    waitpid(pid, &status, 0);
  }
  close(fds[0]);
  return writes;
}

// The report reaches standard error in one write, its bytes unchanged: the
// short form, the form with a call chain, a message with CRs left out, and
// the longest message.
TEST(StartupProcess, ReportLeavesInOneWrite) {
  const std::vector<std::vector<std::string>> runs = {
      {"rcheck_12"},    {"traceback", "80"}, {"carriage_return"},
      {"long_message"}, {"abort_signal"},    {"noexcept_final_reporting"}};
  for (const auto& args : runs) {
    SCOPED_TRACE(args[0]);
    const auto writes = stderr_writes(args);
    ASSERT_EQ(writes.size(), 1u);
    const auto r = scenario(args);
    if (args[0] == "traceback") {
      EXPECT_TRUE(writes[0].starts_with("\nExecution terminated by unhandled exception\n"));
      EXPECT_EQ(writes[0].size(), r.err.size());
    } else {
      EXPECT_EQ(writes[0], r.err);
    }
  }
}

// "0x1a 0x2b ... 0xff" and a line end.
bool is_address_line(const std::string& s) {
  if (!s.ends_with('\n')) return false;
  std::size_t i = 0;
  while (true) {
    if (s.compare(i, 2, "0x") != 0) return false;
    i += 2;
    std::size_t digits = 0;
    while (i < s.size() && std::isxdigit(static_cast<unsigned char>(s[i])) && !std::isupper(s[i])) {
      ++i;
      ++digits;
    }
    if (digits == 0) return false;
    if (s[i] == '\n') return i + 1 == s.size();
    if (s[i++] != ' ') return false;
  }
}

TEST(StartupProcess, TracebackReport) {
  for (int depth : {0, 5, 80}) {
    SCOPED_TRACE(depth);
    auto r = scenario({"traceback", std::to_string(depth)});
    EXPECT_EQ(r.status, 1);
    const std::string head =
        "\nExecution terminated by unhandled exception\nException name: CONSTRAINT_ERROR\n"
        "Message: coinfold:14 range check failed\nCall stack traceback locations:\n";
    ASSERT_TRUE(r.err.starts_with(head)) << r.err;
    std::string chain = r.err.substr(head.size());
    ASSERT_TRUE(is_address_line(chain)) << chain;
    auto entries = std::count(chain.begin(), chain.end(), ' ') + 1;
    // raise_deep's frames, then scenario, start and main and the C start-up.
    EXPECT_GE(entries, std::min(depth + 3, 50));
    EXPECT_LE(entries, 50);
    if (depth == 80) {
      EXPECT_EQ(entries, 50);
    }
    // The chain starts in the code that raised, not in the failure machinery.
    auto raiser = std::stoull(r.out, nullptr, 16);
    auto first = std::stoull(chain.substr(2), nullptr, 16);
    EXPECT_GE(first, raiser);
    EXPECT_LT(first, raiser + 256);
  }
}

// A fault raises from its signal handler, which the sanitizers' own
// handlers or checks stand in the way of.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define STARTUP_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define STARTUP_TEST_SANITIZED 1
#endif
#endif

// A lambda with captures as the main procedure: it sees the caller's state,
// leaves its own behind for the caller after start returns, sets the exit
// status, raises to the report, and keeps its handlers for faults. The
// registration object made before start keeps its entry on the shutdown
// list; entries are finalised newest first.
TEST(StartupProcess, CallableMainProcedure) {
  const std::string scoped = "scoped registration\n";
  struct callable_case {
    const char* scenario;
    std::string out;
    std::string err;
    int status;
  };
  const callable_case cases[] = {
      {"", (scoped + "after start: calls 1, seen [], status 0\n"), "", 0},
      {"state", ("argc 2, call 1\n" + scoped + "after start: calls 1, seen [state], status 0\n"),
       "", 0},
      {"status", (scoped + "after start: calls 1, seen [status], status 42\n"), "", 42},
      {"raise", scoped, "\nraised CONSTRAINT_ERROR : from the lambda\n", 1},
#ifndef STARTUP_TEST_SANITIZED
      {"handled",
       (scoped + "after start: calls 1, seen [handled handled EXCEPTION_ACCESS_VIOLATION], "
                 "status 0\n"),
       "", 0},
#endif
      {"shutdown_order",
       ("second registered\nfirst registered\n" + scoped +
        "after start: calls 1, seen [shutdown_order], status 0\n"),
       "", 0},
  };
  for (const callable_case& c : cases) {
    SCOPED_TRACE(c.scenario);
    auto r = run_process(PROGRAM_runtime_callable_program, {c.scenario});
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace
