// A program that faults with a line of standard output left unfinished.
#include <sys/mman.h>

#include <cstdlib>

#include <coinfold/runtime/startup.h>
#include <coinfold/text_io/text_io.h>

namespace {

constexpr std::size_t page_size = 4096;

volatile char sink;

// An odd address in a page that cannot be accessed.
const char* odd_address() {
  void* p = mmap(nullptr, page_size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) std::abort();
  return static_cast<const char*>(p) + 1;
}

void partial_line() {
  coinfold::text_io::put("partial");
  sink = *static_cast<const volatile char*>(odd_address());
}

}  // namespace

int main(int argc, char** argv, char** envp) {
  return coinfold::runtime::start(argc, argv, envp, partial_line);
}
