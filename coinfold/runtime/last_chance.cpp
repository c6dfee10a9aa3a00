#include <coinfold/runtime/last_chance.h>

#include <coinfold/runtime/platform/faults.h>
#include <coinfold/runtime/platform/process.h>
#include <coinfold/runtime/platform/threads.h>
#include <coinfold/runtime/shutdown.h>

namespace coinfold::runtime {

namespace {

bool begins_with_underscore(const exception_occurrence& x) {
  return x.id->full_name[0] == '_';
}

// Where the report of this process stands. Only the thread that claimed
// the end of the process gets this far.
enum class report_stage { none, started, written };
report_stage stage = report_stage::none;
const exception_occurrence* being_reported = nullptr;
bool ending_in_place = false;

// The report is gathered here and leaves standard error in one write. It
// is static, so that a report of exhausted memory needs no memory; a text
// that does not fit (an identity with a very long name) leaves in pieces.
class report_text {
 public:
  void add(std::string_view s) {
    for (char c : s) {
      if (c == '\r') continue;
      if (size_ == sizeof buffer_) flush();
      buffer_[size_++] = c;
    }
  }
  // The information text, of at most max characters.
  void add_information(const exception_occurrence& x, std::size_t max) {
    if (max > sizeof buffer_ - size_) {
      flush();
      if (max > sizeof buffer_) {
        append_info_e_info(x, {}, 0);
        return;
      }
    }
    const int start = static_cast<int>(size_);
    const std::span<char> room(buffer_, sizeof buffer_);
    const int end = append_info_e_info(x, room, start);
    // The information text keeps no CR of the message either.
    for (int i = start; i < end; ++i)
      if (buffer_[i] != '\r') buffer_[size_++] = buffer_[i];
  }
  void flush() {
    put_block_stderr(std::string_view(buffer_, size_));
    size_ = 0;
  }

 private:
  char buffer_[4096];
  std::size_t size_ = 0;
};

report_text text;

void write_report(const exception_occurrence& x) {
  if (begins_with_underscore(x)) {
    text.add("\n");
    text.add("Execution terminated by abort of environment task");
    text.add("\n");
  } else if (x.num_tracebacks == 0) {
    text.add("\n");
    text.add("raised ");
    text.add(exception_name(x.id));
    if (x.msg_length != 0) {
      text.add(" : ");
      text.add(std::string_view(x.msg, x.msg_length));
    }
    text.add("\n");
  } else {
    text.add("\n");
    text.add("Execution terminated by unhandled exception");
    text.add("\n");
    const std::size_t max = x.id->name_length + x.msg_length + 47 +
                            19 * static_cast<std::size_t>(x.num_tracebacks) + 33;
    text.add_information(x, max);
  }
  text.flush();
}

// Back here while the report is under way: an exception that nothing could
// take ended where it may not leave (a noexcept function run by the exit
// processing, say). The report already begun is the one given, whole and
// once, and the exit processing is not started again.
[[noreturn]] COINFOLD_IN_PLACE void finish_report() {
  if (stage == report_stage::started) write_report(*being_reported);
  stage = report_stage::written;
  platform::exit_process_now(1);
}

}  // namespace

// The copy is static, so that a report of exhausted memory needs none. The
// first thread to get here ends the process; another that follows waits
// for that end, so the copy is only ever the first thread's.
COINFOLD_IN_PLACE void unhandled_exception_terminate() {
  platform::claim_process_end();
  if (stage != report_stage::none) finish_report();
  static exception_occurrence x;
  save_occurrence(x, current_occurrence());
  last_chance_handler(x);
}

COINFOLD_IN_PLACE void unhandled_fault_terminate_in_place() {
  ending_in_place = true;
  unhandled_exception_terminate();
}

COINFOLD_IN_PLACE void last_chance_handler(const exception_occurrence& x) {
  being_reported = &x;
  stage = report_stage::started;
  // A failure while the files are closed on this path would hide the one
  // being reported, so it is dropped.
  try {
    moxfinal();
  } catch (...) {
  }
  write_report(x);
  stage = report_stage::written;
  unhandled_terminate();
}

COINFOLD_IN_PLACE void unhandled_terminate() {
  if (ending_in_place) platform::exit_process_now(1);
  os_exit(1);
}

}  // namespace coinfold::runtime
