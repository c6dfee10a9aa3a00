#include "tests/postgres/server.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace coinfold::testing {

namespace {

// The server's binaries, as the build found them.
#ifndef COINFOLD_PG_BINDIR
#define COINFOLD_PG_BINDIR "/usr/lib/postgresql/15/bin"
#endif
const std::string bindir = COINFOLD_PG_BINDIR;

// The user the server runs as when the test is root; the server refuses
// to run as root.
constexpr const char* server_user = "coinfold-pg";

// What a signal handler needs, in plain storage.
char folder[256];
volatile pid_t server_pid = 0;

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct account {
  bool drop = false;
  uid_t uid = 0;
  gid_t gid = 0;
};

// Runs argv to its end, as the server's user, its output into log; its
// exit status, or -1.
int run(const account& as, const std::vector<std::string>& argv, const std::string& log) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (as.drop && (setgroups(0, nullptr) != 0 || setgid(as.gid) != 0 || setuid(as.uid) != 0))
      _exit(126);
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
      close(fd);
    }
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Stops the server (a fast shutdown, then a kill) and removes the folder;
// safe to call twice.
void stop() noexcept {
  const pid_t pid = server_pid;
  if (pid > 0) {
    kill(pid, SIGINT);
    int status = 0;
    bool gone = false;
    for (int i = 0; i < 300 && !gone; ++i) {
      gone = waitpid(pid, &status, WNOHANG) == pid;
      if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!gone) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    server_pid = 0;
  }
  if (folder[0] != '\0') {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    folder[0] = '\0';
  }
}

// An interrupted test: the server goes at once, the folder by a child's rm,
// all through calls a signal handler may make; then the signal's own
// action.
void on_signal(int sig) {
  const pid_t pid = server_pid;
  if (pid > 0) {
    kill(pid, SIGQUIT);
    int status;
    waitpid(pid, &status, 0);
    server_pid = 0;
  }
  if (folder[0] != '\0') {
    const pid_t rm = fork();
    if (rm == 0) {
      execl("/bin/rm", "rm", "-rf", folder, static_cast<char*>(nullptr));
      _exit(127);
    }
    if (rm > 0) {
      int status;
      waitpid(rm, &status, 0);
    }
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

std::string& reason() {
  static std::string r;
  return r;
}

// The folders of earlier runs that a kill ended (SIGKILL leaves no way to
// clean up; their servers went with them): each names the test process
// that made it, and one whose process is gone is removed.
void remove_orphans() {
  std::error_code e;
  for (const auto& entry : std::filesystem::directory_iterator("/tmp", e)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("coinfold-pg-", 0) != 0) continue;
    std::ifstream in(entry.path() / "owner");
    long pid = 0;
    if (!(in >> pid) || pid <= 0) continue;
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      std::error_code ignored;
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }
}

bool start(std::string& conninfo) {
  remove_orphans();
  account as;
  if (geteuid() == 0) {
    // The user is made here when CI has not made it already.
    if (getpwnam(server_user) == nullptr)
      run({},
          {"/usr/sbin/useradd", "-r", "-M", "-d", "/nonexistent", "-s", "/usr/sbin/nologin",
           server_user},
          "/dev/null");
    const passwd* pw = getpwnam(server_user);
    if (pw == nullptr) {
      reason() =
          std::string("no user ") + server_user + " to run the server as, and useradd failed";
      return false;
    }
    as = {true, pw->pw_uid, pw->pw_gid};
  }
  std::strcpy(folder, "/tmp/coinfold-pg-XXXXXX");
  if (mkdtemp(folder) == nullptr) {
    folder[0] = '\0';
    reason() = "mkdtemp failed";
    return false;
  }
  std::ofstream(std::string(folder) + "/owner") << getpid() << '\n';
  std::atexit(stop);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGABRT}) signal(sig, on_signal);
  if (as.drop && chown(folder, as.uid, as.gid) != 0) {
    reason() = "chown of the server's folder failed";
    return false;
  }
  const std::string dir = folder;
  const std::string data = dir + "/data";
  if (run(as,
          {bindir + "/initdb", "-D", data, "-A", "trust", "-U", "coinfold", "-E", "UTF8",
           "--locale=C", "--no-sync", "--no-instructions"},
          dir + "/initdb.log") != 0) {
    reason() = "initdb failed:\n" + read_text(dir + "/initdb.log");
    return false;
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    reason() = "fork failed";
    return false;
  }
  if (pid == 0) {
    if (as.drop && (setgroups(0, nullptr) != 0 || setgid(as.gid) != 0 || setuid(as.uid) != 0))
      _exit(126);
    // The server goes with the test whatever ends it, a crash or a kill
    // included (set after the change of user, which clears it).
    prctl(PR_SET_PDEATHSIG, SIGQUIT);
    if (getppid() != parent) _exit(125);
    const std::string log = dir + "/server.log";
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
      close(fd);
    }
    const std::string postgres = bindir + "/postgres";
    execl(postgres.c_str(), "postgres", "-D", data.c_str(), "-k", dir.c_str(), "-c",
          "listen_addresses=", "-c", "fsync=off", "-c", "synchronous_commit=off", "-c",
          "full_page_writes=off", "-c", "max_connections=10", "-c", "shared_buffers=32MB",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  server_pid = pid;
  conninfo = "host=" + dir + " port=5432 dbname=postgres user=coinfold";
  for (int i = 0; i < 3000; ++i) {
    if (PQping(conninfo.c_str()) == PQPING_OK) return true;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      server_pid = 0;
      reason() = "the server ended at its start:\n" + read_text(dir + "/server.log");
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  reason() = "the server did not answer in 30 s:\n" + read_text(dir + "/server.log");
  return false;
}

}  // namespace

bool test_server::binaries_present() {
  return access((bindir + "/postgres").c_str(), X_OK) == 0 &&
         access((bindir + "/initdb").c_str(), X_OK) == 0;
}

const std::string& test_server::why() {
  return reason();
}

test_server* test_server::get() {
  static test_server* server = []() -> test_server* {
    if (!binaries_present()) {
      reason() = "skipped: no PostgreSQL server binaries in " + bindir +
                 " (Debian's postgresql package installs them)";
      return nullptr;
    }
    static test_server s;
    if (!start(s.conninfo_)) {
      stop();
      return nullptr;
    }
    return &s;
  }();
  return server;
}

connection test_server::connect() const {
  connection c(PQconnectdb(conninfo_.c_str()));
  if (PQstatus(c.get()) != CONNECTION_OK)
    ADD_FAILURE() << "no connection to the test server: " << PQerrorMessage(c.get());
  return c;
}

}  // namespace coinfold::testing
