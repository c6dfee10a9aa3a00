// A program that opens a file of its own while a standard stream may have
// been closed by whoever started it; the first argument names the stream
// used, the second the file.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/startup.h>
#include <coinfold/text_io/text_io.h>

namespace rt = coinfold::runtime;
namespace tio = coinfold::text_io;

namespace {

std::string argument(int n) {
  std::string a(static_cast<std::size_t>(rt::len_arg(n)), '\0');
  rt::fill_arg(a.data(), n);
  return a;
}

std::string caught(const rt::exception_occurrence& x) {
  return "caught " + std::string(rt::exception_name(x)) + " : " +
         std::string(rt::exception_message(x));
}

// The file's own line, then what writing to the standard stream gave.
void write_to(tio::text_afcb* standard, const std::string& path) {
  tio::text_afcb* file = nullptr;
  tio::create(file, tio::out_file, path);
  tio::put_line(file, "own line");
  std::string outcome = "written";
  rt::on_others([&] { tio::put_line(standard, "stray line"); },
                [&](const rt::exception_occurrence& x) { outcome = caught(x); });
  tio::put_line(file, outcome);
  tio::close(file);
}

// The file holds one line; standard input is read while it is open.
void read_from_input(const std::string& path) {
  tio::text_afcb* file = nullptr;
  tio::create(file, tio::out_file, path);
  tio::put_line(file, "own line");
  tio::close(file);
  tio::open(file, tio::in_file, path);
  std::string outcome;
  rt::on_others([&] { outcome = std::string("read ") + tio::get(tio::standard_input()); },
                [&](const rt::exception_occurrence& x) { outcome = caught(x); });
  tio::close(file);
  tio::put_line(outcome);
}

// A file opened by a static initializer, before start runs, when the test
// names one in the environment.
std::FILE* const early_file = [] {
  const char* path = std::getenv("COINFOLD_TEST_EARLY_FILE");
  return path ? std::fopen(path, "w") : nullptr;
}();

// The early file holds its own line, then what writing standard output gave.
void write_early() {
  std::fputs("early line\n", early_file);
  std::string outcome = "written";
  rt::on_others([&] { tio::put_line(tio::standard_output(), "stray line"); },
                [&](const rt::exception_occurrence& x) { outcome = caught(x); });
  std::fputs((outcome + "\n").c_str(), early_file);
  std::fclose(early_file);
}

void scenario() {
  const std::string stream = argument(1);
  const std::string path = argument(2);
  if (stream == "out") write_to(tio::standard_output(), path);
  if (stream == "err") write_to(tio::standard_error(), path);
  if (stream == "in") read_from_input(path);
  if (stream == "early" && early_file) write_early();
}

}  // namespace

int main(int argc, char** argv, char** envp) {
  return rt::start(argc, argv, envp, scenario);
}
