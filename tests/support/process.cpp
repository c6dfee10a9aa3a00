/*
 * Runs a program as a child process with its standard streams redirected, and gives tests scratch
 * directories and whole-file reads. A run goes through fixed stages: make the pipes, spawn, close
 * the child's ends, feed standard input, collect both outputs until they end or time runs out,
 * then reap the child and decode its status. In a build with an emulator configured, the
 * emulator's words go in front of the program's own, and its closing report is cut from the
 * captured errors.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

extern char** environ;

namespace coinfold::testing {

namespace {

// Close-on-exec keeps the original pipe ends out of the child; only the copies dup2 makes on 0, 1
// and 2 survive. A child that inherited the write end of its own input would never see that input
// end.
void make_pipe(int fds[2]) {
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
}

#if defined(COINFOLD_TEST_EMULATOR)
// The machine field of an ELF file's header, or -1.
int elf_machine(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char head[20] = {};
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return -1;
  if (head[0] != 0x7F || head[1] != 'E' || head[2] != 'L' || head[3] != 'F') return -1;
  // The low byte comes first: bytes 0x3E and 0x00 give 62.
  return head[18] | head[19] << 8;
}

// Programs of the test's own machine go through the emulator; the host's own
// programs (a shell) start as they are.
std::vector<std::string> emulated(const std::string& program) {
  std::vector<std::string> words;
  // A script or an unreadable file gives -1, which differs from the test's own machine, so it
  // starts directly.
  if (elf_machine(program) != elf_machine("/proc/self/exe")) return words;
  std::istringstream in(COINFOLD_TEST_EMULATOR);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}
#else
std::vector<std::string> emulated(const std::string&) {
  return {};
}
#endif

}  // namespace

std::string launcher() {
#if defined(COINFOLD_TEST_EMULATOR)
  return std::string(COINFOLD_TEST_EMULATOR) + " ";
#else
  return "";
#endif
}

process_result run_process(const std::string& program, const std::vector<std::string>& args,
                           const process_options& options) {
  int out[2], err[2], in[2];
  make_pipe(out);
  make_pipe(err);
  make_pipe(in);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (options.stdin_path.empty())
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  else
    posix_spawn_file_actions_addopen(&actions, 0, options.stdin_path.c_str(), O_RDONLY, 0);
  // With a file as standard output, the pipe loses its last writer when the parent closes its end,
  // so it reads as ended at once and r.out stays empty.
  if (options.stdout_path.empty()) {
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, options.stdout_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);

  std::vector<std::string> argv_store = emulated(program);
  argv_store.push_back(program);
  argv_store.insert(argv_store.end(), args.begin(), args.end());
  // These pointers lead into argv_store's strings, so the store must not change from here until
  // the spawn.
  std::vector<char*> argv;
  for (auto& a : argv_store) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> env_store;
  for (char** e = environ; *e; ++e) env_store.emplace_back(*e);
  env_store.insert(env_store.end(), options.extra_env.begin(), options.extra_env.end());
  std::vector<char*> envp;
  for (auto& e : env_store) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid;
  int rc = posix_spawn(&pid, argv_store[0].c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held these write ends, the reads below would never reach the end of the
  // output.
  close(out[1]);
  close(err[1]);
  close(in[0]);
  if (rc != 0) {
    close(out[0]);
    close(err[0]);
    close(in[1]);
    throw std::runtime_error("cannot start " + program);
  }

  if (options.stdin_path.empty() && !options.stdin_data.empty()) {
    const char* p = options.stdin_data.data();
    size_t left = options.stdin_data.size();
    while (left > 0) {
      ssize_t n = write(in[1], p, left);
      if (n <= 0) break;
      p += n;
      left -= static_cast<size_t>(n);
    }
  }
  close(in[1]);

  process_result r;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&r.out, &r.err};
  int open_count = 2;
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + std::chrono::seconds(options.kill_after_seconds);
  while (open_count > 0) {
    int wait_ms = -1;
    if (options.kill_after_seconds > 0) {
      // Measured afresh each round, so a program that keeps printing does not push its deadline
      // back.
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
      if (left <= 0) {
        // The program and whatever still holds its pipes open.
        kill(pid, SIGKILL);
        r.timed_out = true;
        for (pollfd& p : fds)
          if (p.fd >= 0) close(p.fd);
        break;
      }
      wait_ms = static_cast<int>(left);
    }
    const int ready = poll(fds, 2, wait_ms);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // The wait ran out; the next round finds no time left and kills the program.
    if (ready == 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        // poll skips negative descriptors, so the other pipe can go on alone.
        fds[i].fd = -1;
        --open_count;
      }
    }
  }

  int wstatus = 0;
  // This also reaps a program killed above, whose result then has signal SIGKILL and status -1.
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) r.signal = WTERMSIG(wstatus);
  // The emulator reports a program's death by a signal itself, then dies of
  // the same signal; that line is not the program's.
  constexpr std::string_view emulator_report = "qemu: uncaught target signal ";
  // More words than the program and its arguments means an emulator was put in front: with two
  // arguments, a direct start has 3 words.
  if (r.signal != 0 && argv_store.size() > args.size() + 1) {
    const std::size_t at = r.err.rfind(emulator_report);
    // Cuts only when the report's newline is the last byte captured.
    if (at != std::string::npos && r.err.find('\n', at) == r.err.size() - 1) r.err.resize(at);
  }
  return r;
}

temp_dir::temp_dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "coinfold-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

temp_dir::~temp_dir() {
  std::error_code ec;
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace coinfold::testing
