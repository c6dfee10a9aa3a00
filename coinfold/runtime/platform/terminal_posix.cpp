#include <coinfold/runtime/platform/terminal.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace coinfold::runtime::platform {

namespace {

// Non-canonical input without echo for the life of the object; the saved
// settings go back whatever way the read ends.
class raw_input {
 public:
  raw_input(int fd, bool wait) noexcept : fd_(fd) {
    if (tcgetattr(fd, &saved_) != 0) return;
    termios raw = saved_;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = wait ? 1 : 0;
    raw.c_cc[VTIME] = 0;
    active_ = tcsetattr(fd, TCSANOW, &raw) == 0;
  }
  ~raw_input() {
    if (active_) tcsetattr(fd_, TCSANOW, &saved_);
  }
  raw_input(const raw_input&) = delete;
  raw_input& operator=(const raw_input&) = delete;
  bool active() const noexcept { return active_; }

 private:
  int fd_;
  termios saved_{};
  bool active_ = false;
};

}  // namespace

bool is_terminal(int fd) noexcept {
  return fd >= 0 && isatty(fd) == 1;
}

namespace {

// In line mode the terminal holds what was typed ahead as lines, and a key 4
// typed at the start of a line as an end of input, which non-canonical mode
// would hand out as a NUL. So what line mode has complete is read in line
// mode first, a character at a time: a read of nothing there is that end.
// False when line mode holds nothing complete.
bool read_line_mode(int fd, key_read& result) noexcept {
  termios t{};
  if (tcgetattr(fd, &t) != 0 || (t.c_lflag & ICANON) == 0) return false;
  pollfd p{fd, POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&p, 1, 0);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0 || (p.revents & POLLIN) == 0) return false;
  unsigned char c = 0;
  for (;;) {
    const ssize_t n = ::read(fd, &c, 1);
    if (n == 1) {
      result = {key_status::key, c};
    } else if (n == 0) {
      result = {key_status::end, 0};
    } else if (errno == EINTR) {
      continue;
    } else {
      result = {key_status::error, 0};
    }
    return true;
  }
}

}  // namespace

key_read read_key(int fd, bool wait) noexcept {
  if (key_read typed; read_line_mode(fd, typed)) return typed;
  raw_input mode(fd, wait);
  if (!mode.active()) return {key_status::error, 0};
  unsigned char c = 0;
  for (;;) {
    ssize_t n = ::read(fd, &c, 1);
    if (n == 1) return {key_status::key, c};
    if (n == 0) return {wait ? key_status::end : key_status::none, 0};
    if (errno == EINTR) continue;
    if (!wait && (errno == EAGAIN || errno == EWOULDBLOCK)) return {key_status::none, 0};
    return {key_status::error, 0};
  }
}

key_read read_held(std::FILE* stream, int fd) noexcept {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return {key_status::error, 0};
  const bool made_nonblocking =
      (flags & O_NONBLOCK) == 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
  int ch;
  int error = 0;
  do {
    ch = std::getc(stream);
    error = std::ferror(stream) ? errno : 0;
    if (error != 0) std::clearerr(stream);
  } while (ch == EOF && error == EINTR);
  if (made_nonblocking) ::fcntl(fd, F_SETFL, flags);
  if (ch != EOF) {
    if (ch == 4) return {key_status::end, 0};
    return {key_status::key, static_cast<unsigned char>(ch)};
  }
  if (error == 0) {
    std::clearerr(stream);
    return {key_status::end, 0};
  }
  if (error == EAGAIN || error == EWOULDBLOCK) return {key_status::none, 0};
  return {key_status::error, 0};
}

}  // namespace coinfold::runtime::platform
