#include <cfenv>
#include <cstdlib>

#include "runtime/platform/process.h"

extern char** environ;

namespace coinfold::runtime::platform {

void init_float() noexcept {
  std::fesetenv(FE_DFL_ENV);
#if defined(__x86_64__) || defined(__i386__)
  // Extended precision, round to nearest, every exception masked.
  const unsigned short control = 0x037F;
  asm volatile("fldcw %0" : : "m"(control));
#endif
}

char** environment() noexcept {
  return environ;
}

void exit_process(int status) {
  std::exit(status);
}

}  // namespace coinfold::runtime::platform
