// Standard input of a real program from a pipe, a regular file and a
// pseudo-terminal: lines, characters and immediate keys, and the terminal's
// settings after the program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "tests/support/process.h"

namespace {

using namespace coinfold::testing;

process_result run_on_pipe(const std::string& scenario, const std::string& input) {
  process_options options;
  options.stdin_data = input;
  return run_process(PROGRAM_text_input_program, {scenario}, options);
}

// A child whose standard input is in_fd and whose standard output and error
// go to one pipe that the test reads.
class child {
 public:
  child(const std::string& scenario, int in_fd) {
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in_fd, 0);
      ::dup2(out[1], 1);
      ::dup2(out[1], 2);
      ::close(out[0]);
      ::close(out[1]);
      // Through the shell, so that a cross build's program starts under its
      // emulator.
      const std::string command = launcher() + "\"$0\" \"$1\"";
      ::execl("/bin/sh", "sh", "-c", command.c_str(), PROGRAM_text_input_program, scenario.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    out_ = out[0];
  }
  ~child() {
    if (pid_ > 0) finish();
    ::close(out_);
  }
  child(const child&) = delete;
  child& operator=(const child&) = delete;

  // Reads the child's output until it holds want, or until a timeout.
  std::string read_until(const std::string& want, int timeout_ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (seen_.find(want) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char buf[256];
      ssize_t n = ::read(out_, buf, sizeof buf);
      if (n <= 0) break;
      seen_.append(buf, static_cast<std::size_t>(n));
    }
    return seen_;
  }
  int finish() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    read_until("\x01", 200);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const std::string& seen() const { return seen_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string seen_;
};

// A pseudo-terminal in its default (canonical, echoing) mode.
struct pty {
  int master = -1, slave = -1;
  pty() {
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
      throw std::runtime_error("openpty");
  }
  ~pty() {
    ::close(master);
    ::close(slave);
  }
  void type(const std::string& s) const {
    ASSERT_EQ(::write(master, s.data(), s.size()), static_cast<ssize_t>(s.size()));
  }
  // What the terminal sent back (its echo), within a short wait.
  std::string echoed(int wait_ms = 200) const {
    std::string r;
    pollfd p{master, POLLIN, 0};
    while (::poll(&p, 1, wait_ms) > 0) {
      char buf[256];
      ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) break;
      r.append(buf, static_cast<std::size_t>(n));
      wait_ms = 50;
    }
    return r;
  }
  termios settings() const {
    termios t{};
    ::tcgetattr(slave, &t);
    return t;
  }
  // Waits until the terminal has left canonical mode.
  bool wait_raw() const {
    for (int i = 0; i < 5000; ++i) {
      if ((settings().c_lflag & ICANON) == 0) return true;
      ::usleep(1000);
    }
    return false;
  }
};

TEST(input_process, LinesFromAPipe) {
  process_result r = run_on_pipe("lines", "ab\n\fc\nd");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "[ab] 1 2 1 F\n[\fc] 1 3 1 F\n[d] 1 4 1 F\n");
}

TEST(input_process, CharactersFromAPipeAndFromARegularFile) {
  const std::string input = "a\n\fb";
  process_result piped = run_on_pipe("chars", input);
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, "97 1 1 2\n12 1 2 2\n98 1 2 3\n");

  temp_dir dir;
  const std::string path = dir.file("in.txt");
  {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_EQ(::write(fd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    ::close(fd);
  }
  int fd = ::open(path.c_str(), O_RDONLY);
  child c("chars", fd);
  ::close(fd);
  EXPECT_EQ(c.finish(), 0);
  EXPECT_EQ(c.seen(), "97 1 1 2\n98 2 1 2\n");
}

TEST(input_process, LinesFromATerminalComeWithoutWaitingForMore) {
  pty t;
  child c("lines", t.slave);
  t.type("abc\n");
  EXPECT_EQ(c.read_until("F\n"), "[abc] 1 2 1 F\n");
  t.type("a\fb\n");
  EXPECT_EQ(c.read_until("b] 1 3 1 F\n"), "[abc] 1 2 1 F\n[a\fb] 1 3 1 F\n");
  // The terminal's end-of-file key at the start of a line.
  t.type("\x04");
  EXPECT_EQ(c.finish(), 0);
  EXPECT_EQ(c.seen(), "[abc] 1 2 1 F\n[a\fb] 1 3 1 F\n");
}

TEST(input_process, KeysFromATerminalComeOneAtATimeWithoutEcho) {
  pty t;
  const termios before = t.settings();
  child c("keys", t.slave);
  ASSERT_TRUE(t.wait_raw());
  t.type("x");
  EXPECT_EQ(c.read_until("120\n"), "120\n");
  ASSERT_TRUE(t.wait_raw());
  t.type("q");
  EXPECT_EQ(c.finish(), 0);
  EXPECT_EQ(c.seen(), "120\n113\n");
  EXPECT_EQ(t.echoed(), "");
  const termios after = t.settings();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
}

TEST(input_process, KeyFourEndsTheInputAndTheSettingsComeBack) {
  pty t;
  const termios before = t.settings();
  child c("keys", t.slave);
  ASSERT_TRUE(t.wait_raw());
  t.type("\x04");
  EXPECT_EQ(c.finish(), 1);
  EXPECT_EQ(c.seen(), "\nraised RUNTIME.IO_EXCEPTIONS.END_ERROR : a-textio:518\n");
  EXPECT_EQ(t.settings().c_lflag, before.c_lflag);
}

}  // namespace
