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

// How long the end of a process in place waits for another thread that
// claimed the end first to end it, and then for each lock it flushes the
// files under. A thread that holds one of them, or that is ending the
// process, may itself wait for a lock the fault left held; once the time
// is up, the files are left as they are and this thread ends the process.
constexpr int in_place_claim_wait_ms = 10'000;
constexpr int in_place_lock_wait_ms = 2'000;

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

void write_report(const exception_occurrence& x, report_text& out = text) {
  if (begins_with_underscore(x)) {
    out.add("\n");
    out.add("Execution terminated by abort of environment task");
    out.add("\n");
  } else if (x.num_tracebacks == 0) {
    out.add("\n");
    out.add("raised ");
    out.add(exception_name(x.id));
    if (x.msg_length != 0) {
      out.add(" : ");
      out.add(std::string_view(x.msg, x.msg_length));
    }
    out.add("\n");
  } else {
    out.add("\n");
    out.add("Execution terminated by unhandled exception");
    out.add("\n");
    const std::size_t max = x.id->name_length + x.msg_length + 47 +
                            19 * static_cast<std::size_t>(x.num_tracebacks) + 33;
    out.add_information(x, max);
  }
  out.flush();
}

// Back here while the report is under way: an exception that nothing could
// take ended where it may not leave (a noexcept function run by the exit
// processing, say). The report already begun is the one given, whole and
// once, and the exit processing is not started again.
[[noreturn]] COINFOLD_IN_PLACE void finish_report() {
  if (stage == report_stage::started) write_report(*being_reported);
  stage = report_stage::written;
  if (ending_in_place) platform::end_process_in_place(1);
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

// The same steps, none of which allocates, frees, or waits for a lock
// without bound: the files are flushed in place and not closed, the report
// goes to standard error's descriptor, and the process ends without its
// exit processing. A fault of another thread, or a second one of this
// thread, that comes meanwhile finds the report under way.
COINFOLD_IN_PLACE void unhandled_fault_terminate_in_place() {
  platform::bypass_error_stream();
  static exception_occurrence x;
  if (!platform::claim_process_end_until(platform::deadline_after(in_place_claim_wait_ms))) {
    static report_text late_text;
    write_report(current_occurrence(), late_text);
    platform::end_process_in_place(1);
  }
  ending_in_place = true;
  if (stage != report_stage::none) finish_report();
  save_occurrence(x, current_occurrence());
  being_reported = &x;
  stage = report_stage::started;
  detail::finalize_in_place(platform::deadline_after(in_place_lock_wait_ms));
  write_report(x);
  stage = report_stage::written;
  platform::end_process_in_place(1);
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
  os_exit(1);
}

}  // namespace coinfold::runtime
