// Runs a real program and collects its exit status and the exact bytes of
// its standard output and standard error.
#pragma once

#include <string>
#include <vector>

namespace coinfold::testing {

struct process_result {
  int status = -1;         // exit status, or -1 when killed by a signal
  int signal = 0;          // the signal that ended it, 0 otherwise
  bool timed_out = false;  // killed (SIGKILL) for running longer than kill_after_seconds
  std::string out;
  std::string err;
};

struct process_options {
  // When set, standard output goes to this file (e.g. "/dev/full") instead
  // of being captured.
  std::string stdout_path;
  std::string stdin_data;
  // When set, standard input is this file, opened for reading (a regular
  // file, as a shell's "<" gives it), and stdin_data is not used.
  std::string stdin_path;
  std::vector<std::string> extra_env;  // NAME=value entries added
  // When set, a program still running after this many seconds is killed:
  // a hang fails the test instead of stopping the suite.
  int kill_after_seconds = 0;
};

// A program built for another processor than the host's (a cross build)
// starts under the build's emulator.
process_result run_process(const std::string& program, const std::vector<std::string>& args,
                           const process_options& options = {});

// The words that start a program of this build from a shell command: empty
// in a native build, the emulator and its options and a blank in a cross one.
std::string launcher();

// A fresh directory under the system's temporary directory, removed with its
// files when the object goes.
class temp_dir {
 public:
  temp_dir();
  ~temp_dir();
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string read_file(const std::string& path);

}  // namespace coinfold::testing
