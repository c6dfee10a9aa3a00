// Text input scenarios on standard input, run under the real start-up; the
// first argument names one. Each reports what it read on standard output.
#include <string>

#include <coinfold/runtime/startup.h>
#include <coinfold/text_io/text_io.h>

namespace rt = coinfold::runtime;
namespace tio = coinfold::text_io;

namespace {

std::string argument(int n) {
  if (n >= rt::arg_count()) return {};
  std::string a(static_cast<std::size_t>(rt::len_arg(n)), '\0');
  rt::fill_arg(a.data(), n);
  return a;
}

std::string position() {
  return std::to_string(tio::page(tio::current_input())) + " " +
         std::to_string(tio::line(tio::current_input())) + " " +
         std::to_string(tio::col(tio::current_input()));
}

void scenario() {
  const std::string name = argument(1);
  if (name == "lines") {
    // Each line is reported before the next one is waited for.
    while (!tio::end_of_file()) {
      const std::string s = tio::get_line();
      const bool page_end = tio::end_of_page();
      tio::put_line("[" + s + "] " + position() + (page_end ? " T" : " F"));
    }
  } else if (name == "chars") {
    while (!tio::end_of_file()) {
      const char c = tio::get();
      tio::put_line(std::to_string(static_cast<unsigned char>(c)) + " " + position());
    }
  } else if (name == "keys") {
    // Keys until a 'q'; each is reported as it comes.
    for (;;) {
      const char c = tio::get_immediate();
      tio::put_line(std::to_string(static_cast<unsigned char>(c)));
      if (c == 'q') break;
    }
  }
}

}  // namespace

int main(int argc, char** argv, char** envp) {
  return rt::start(argc, argv, envp, scenario);
}
