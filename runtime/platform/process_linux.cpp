/*
 * Hands out the C library's environment table and ends the process through std::exit.
 */
#include <cstdlib>

#include <coinfold/runtime/platform/process.h>

extern char** environ;

namespace coinfold::runtime::platform {

char** environment() noexcept {
  return environ;
}

void exit_process(int status) {
  std::exit(status);
}

}  // namespace coinfold::runtime::platform
