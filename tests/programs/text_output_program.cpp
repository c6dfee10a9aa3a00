// Text output scenarios run under the real start-up; the first argument
// names one, a second one is a file name where the scenario needs it.
#include <cstdlib>
#include <string>

#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/startup.h>
#include <coinfold/text_io/text_io.h>

namespace rt = coinfold::runtime;
namespace tio = coinfold::text_io;

namespace {

// A missing argument gives an empty string, so scenario can read both name and path up front even
// when the chosen branch needs no path.
std::string argument(int n) {
  if (n >= rt::arg_count()) return {};
  std::string a(static_cast<std::size_t>(rt::len_arg(n)), '\0');
  rt::fill_arg(a.data(), n);
  return a;
}

// A name that matches no branch writes nothing and returns normally, just like "nothing", so a
// misspelt name is not reported.
void scenario() {
  const std::string name = argument(1);
  const std::string path = argument(2);
  if (name == "open_line") {
    tio::put("abc");
  } else if (name == "ended_line") {
    tio::put("abc");
    tio::new_line();
  } else if (name == "nothing") {
  } else if (name == "two_amounts") {
    for (int i = 0; i < 2; ++i) {
      tio::put("      3000.0000");
      tio::new_line();
    }
  } else if (name == "error_line") {
    tio::put(tio::current_error(), "e");
  } else if (name == "unbuffered") {
    // No exit processing: only what reached the system is seen.
    tio::put("out");
    tio::put(tio::current_error(), "err");
    // _Exit runs no atexit handlers and no destructors, so text still held in a buffer would be
    // lost here.
    std::_Exit(3);
  } else if (name == "open_files") {
    // None of these files is closed here. They are left to the shutdown in different states:
    // nothing written, opened for appending, a line without its end, and a temporary file whose
    // name is printed so that it can be looked for afterwards.
    tio::text_afcb* empty = nullptr;
    tio::create(empty, tio::out_file, path + ".empty");
    tio::text_afcb* appended = nullptr;
    tio::create(appended, tio::append_file, path + ".append");
    tio::text_afcb* open_line = nullptr;
    tio::create(open_line, tio::out_file, path + ".line");
    tio::put(open_line, "x");
    tio::text_afcb* temporary = nullptr;
    tio::create(temporary);
    tio::put_line(tio::name(temporary));
  } else if (name == "standard_layout") {
    // Line and page limits on standard output, then its counters on standard error.
    tio::set_line_length(3);
    // With a limit of 3, the seven characters from here to 'g' take three lines: abc, def and g.
    tio::put("abcd");
    tio::put('e');
    tio::put('f');
    tio::put('g');
    tio::set_line_length(0);
    tio::set_page_length(2);
    tio::put_line("x");
    tio::new_page();
    tio::set_col(3);
    // The counters go to the other stream so that reporting them adds nothing to the layout being
    // checked.
    tio::put_line(tio::current_error(), std::to_string(tio::page()) + " " +
                                            std::to_string(tio::line()) + " " +
                                            std::to_string(tio::col()));
  } else if (name == "put_character") {
    tio::put('x');
  } else if (name == "put_character_to_file") {
    tio::put(tio::standard_output(), 'x');
  } else if (name == "new_line") {
    tio::new_line();
  } else if (name == "put_line") {
    tio::put_line("x");
  } else if (name == "fail_after_output") {
    tio::put_line("before");
    // One line is finished and this one is still open when the failure leaves scenario, so the
    // exit path meets both.
    tio::put("open");
    rt::raise_exception(&rt::constraint_error, "late");
  }
}

}  // namespace

int main(int argc, char** argv, char** envp) {
  return rt::start(argc, argv, envp, scenario);
}
