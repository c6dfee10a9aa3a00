#include <coinfold/runtime/last_chance.h>

#include <coinfold/runtime/shutdown.h>
#include <coinfold/runtime/platform/process.h>
#include <coinfold/runtime/platform/threads.h>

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

void write_report(const exception_occurrence& x) {
  if (begins_with_underscore(x)) {
    to_stderr("\n");
    to_stderr("Execution terminated by abort of environment task");
    to_stderr("\n");
  } else if (x.num_tracebacks == 0) {
    to_stderr("\n");
    to_stderr("raised ");
    to_stderr(exception_name(x.id));
    if (x.msg_length != 0) {
      to_stderr(" : ");
      to_stderr(std::string_view(x.msg, x.msg_length));
    }
    to_stderr("\n");
  } else {
    to_stderr("\n");
    to_stderr("Execution terminated by unhandled exception");
    to_stderr("\n");
    append_info_e_info(x, {}, 0);
  }
}

// Back here while the report is under way: an exception that nothing could
// take ended where it may not leave (a noexcept function run by the exit
// processing, say). The report already begun is the one given, whole and
// once, and the exit processing is not started again.
[[noreturn]] void finish_report() {
  if (stage == report_stage::started) write_report(*being_reported);
  stage = report_stage::written;
  platform::exit_process_now(1);
}

}  // namespace

// The copy is static, so that a report of exhausted memory needs none. The
// first thread to get here ends the process; another that follows waits
// for that end, so the copy is only ever the first thread's.
void unhandled_exception_terminate() {
  platform::claim_process_end();
  if (stage != report_stage::none) finish_report();
  static exception_occurrence x;
  save_occurrence(x, current_occurrence());
  last_chance_handler(x);
}

void last_chance_handler(const exception_occurrence& x) {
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

void unhandled_terminate() {
  os_exit(1);
}

}  // namespace coinfold::runtime
