#include <coinfold/runtime/last_chance.h>

#include <coinfold/runtime/shutdown.h>
#include <coinfold/runtime/platform/threads.h>

namespace coinfold::runtime {

namespace {

bool begins_with_underscore(const exception_occurrence& x) {
  return x.id->full_name[0] == '_';
}

}  // namespace

// The copy is static, so that a report of exhausted memory needs none. The
// first thread to get here ends the process; another that follows waits
// for that end, so the copy is only ever the first thread's.
void unhandled_exception_terminate() {
  platform::claim_process_end();
  static exception_occurrence x;
  save_occurrence(x, current_occurrence());
  last_chance_handler(x);
}

void last_chance_handler(const exception_occurrence& x) {
  // A failure while the files are closed on this path would hide the one
  // being reported, so it is dropped.
  try {
    moxfinal();
  } catch (...) {
  }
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
  unhandled_terminate();
}

void unhandled_terminate() {
  os_exit(1);
}

}  // namespace coinfold::runtime
