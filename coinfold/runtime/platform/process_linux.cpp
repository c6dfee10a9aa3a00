#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <coinfold/runtime/platform/faults.h>
#include <coinfold/runtime/platform/process.h>

extern char** environ;

namespace coinfold::runtime::platform {

void reserve_standard_descriptors() noexcept {
  // open gives the lowest free number, so taking them in order fills
  // exactly the closed ones. The stand-ins are not passed on to programs
  // this one starts: those see the descriptor closed, as this one was given
  // it. Should /dev/null be missing, the descriptor stays closed.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int flags = (fd == 0 ? O_WRONLY : O_RDONLY) | O_CLOEXEC;
    const int stand_in = open("/dev/null", flags);
    if (stand_in != -1 && stand_in != fd) {
      dup3(stand_in, fd, O_CLOEXEC);
      close(stand_in);
    }
  }
}

namespace {

// Run before the program's own static initializers: with the first
// priority open to a program, ahead of every initializer of the
// executable that uses no priority, so that a file one of them opens
// cannot take the number of a closed standard descriptor. start reserves
// them again, for a descriptor closed after this ran. This file is linked
// into every program that calls start.
[[gnu::constructor(101)]] void reserve_before_initializers() {
  reserve_standard_descriptors();
}

}  // namespace

char** environment() noexcept {
  return environ;
}

COINFOLD_IN_PLACE void exit_process(int status) {
  std::exit(status);
}

COINFOLD_IN_PLACE void exit_process_now(int status) noexcept {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

}  // namespace coinfold::runtime::platform
