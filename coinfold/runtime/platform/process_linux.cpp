#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include <coinfold/runtime/platform/faults.h>
#include <coinfold/runtime/platform/process.h>

extern char** environ;

namespace coinfold::runtime::platform {

void reserve_standard_descriptors() noexcept {
  // One poll tells which of the three are closed: the kernel marks a closed
  // descriptor invalid and never waits with a timeout of 0. open gives the
  // lowest free number, so taking them in order fills exactly the closed
  // ones. The stand-ins are not passed on to programs this one starts:
  // those see the descriptor closed, as this one was given it. Should
  // /dev/null be missing, the descriptor stays closed.
  pollfd standard[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  const bool polled = poll(standard, 3, 0) >= 0;
  for (int fd = 0; fd <= 2; ++fd) {
    const bool closed = polled ? (standard[fd].revents & POLLNVAL) != 0
                               : fcntl(fd, F_GETFD) == -1 && errno == EBADF;
    if (!closed) continue;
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
// cannot take the number of a closed standard descriptor. Once is enough:
// a standard descriptor closed after this is the program's own doing. This
// file is linked into every program that calls start, which takes the
// environment from it.
[[gnu::constructor(101)]] void reserve_before_initializers() {
  reserve_standard_descriptors();
}

}  // namespace

char** environment() noexcept {
  return environ;
}

namespace {
std::atomic<bool> error_stream_passed_by{false};
}  // namespace

void bypass_error_stream() noexcept {
  error_stream_passed_by.store(true, std::memory_order_relaxed);
}

bool error_stream_bypassed() noexcept {
  return error_stream_passed_by.load(std::memory_order_relaxed);
}

void write_error(const char* data, std::size_t size) noexcept {
  while (size > 0) {
    const ssize_t n = write(2, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

COINFOLD_IN_PLACE void exit_process(int status) {
  std::exit(status);
}

COINFOLD_IN_PLACE void exit_process_now(int status) noexcept {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

void end_process_in_place(int status) noexcept {
  std::_Exit(status);
}

}  // namespace coinfold::runtime::platform
