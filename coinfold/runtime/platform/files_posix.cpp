/*
 * Backs the run time's file layer with POSIX calls: bounded stream locking, reads that survive
 * signals, and the building of absolute and temporary names. The name functions write into a
 * caller's buffer that must hold max_path_len + 1 bytes, and they report failure by leaving it an
 * empty string. full_name tries realpath on the whole name, then on its directory, and last works
 * on the text alone.
 */
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <coinfold/runtime/platform/files.h>
#include <coinfold/runtime/platform/threads.h>

namespace coinfold::runtime::platform {

// The lock is tried before the deadline is looked at, so a deadline already past still gets one
// attempt.
bool lock_stream_until(std::FILE* stream, std::int64_t deadline) noexcept {
  do {
    if (::ftrylockfile(stream) == 0) {
#ifdef COINFOLD_TSAN
      __tsan_acquire(stream);
#endif
      return true;
    }
  } while (pause_until(deadline));
  return false;
}

namespace {

bool copy_name(char* buffer, const char* name) {
  std::size_t n = std::strlen(name);
  if (n > max_path_len) return false;
  std::memcpy(buffer, name, n + 1);
  return true;
}

// Appends "/" and part to the name in buffer, within max_path_len.
bool append_part(char* buffer, const char* part, std::size_t part_len) {
  // A trailing slash is overwritten, not doubled: "/" with "a" has n go from 1 to 0 and gives
  // "/a", while "/x" with "a" gives "/x/a".
  std::size_t n = std::strlen(buffer);
  if (n > 0 && buffer[n - 1] == '/') --n;
  if (n + 1 + part_len > max_path_len) return false;
  buffer[n] = '/';
  std::memcpy(buffer + n + 1, part, part_len);
  buffer[n + 1 + part_len] = '\0';
  return true;
}

// Drops the last part of the absolute name in buffer ("/a/b" -> "/a").
void drop_part(char* buffer) {
  char* slash = std::strrchr(buffer, '/');
  // The root's own slash stays, so ".." at "/" remains at "/".
  if (slash == buffer)
    buffer[1] = '\0';
  else if (slash)
    *slash = '\0';
}

// Builds the absolute name of a path none of whose leading directories
// could be resolved, part by part: "." is dropped, ".." goes up.
bool normalize(const char* name, char* buffer) {
  if (name[0] == '/') {
    std::strcpy(buffer, "/");
  } else if (!getcwd(buffer, max_path_len + 1)) {
    return false;
  }
  // For "/a/./../b" the buffer goes "/", "/a", "/a", "/", "/b". Empty parts from doubled slashes
  // are skipped.
  for (const char* p = name; *p;) {
    while (*p == '/') ++p;
    const char* end = p;
    while (*end && *end != '/') ++end;
    std::size_t len = static_cast<std::size_t>(end - p);
    if (len == 2 && p[0] == '.' && p[1] == '.')
      drop_part(buffer);
    else if (len > 0 && !(len == 1 && p[0] == '.') && !append_part(buffer, p, len))
      return false;
    p = end;
  }
  return true;
}

}  // namespace

int fileno(std::FILE* stream) noexcept {
  return ::fileno(stream);
}

bool is_regular_file(int fd) noexcept {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

std::size_t read_bytes(void* data, std::size_t n, std::FILE* stream, bool& failed) noexcept {
  failed = false;
  std::size_t done = 0;
  while (done < n) {
    done += std::fread(static_cast<char*>(data) + done, 1, n - done, stream);
    // A short count without the error flag is end of file, which is not a failure.
    if (done == n || !std::ferror(stream)) break;
    // errno is saved before clearerr can disturb it. After EINTR the loop resumes at done, keeping
    // the bytes already read.
    const bool interrupted = errno == EINTR;
    std::clearerr(stream);
    if (!interrupted) {
      failed = true;
      break;
    }
  }
  return done;
}

// POSIX streams make no difference between text and binary.
void set_binary_mode(int) noexcept {}
void set_text_mode(int) noexcept {}

void full_name(const char* name, char* buffer) noexcept {
  buffer[0] = '\0';
  if (name[0] == '\0' || std::strlen(name) > max_path_len) return;
  char resolved[PATH_MAX];
  if (realpath(name, resolved)) {
    if (!copy_name(buffer, resolved)) buffer[0] = '\0';
    return;
  }
  // A file that does not exist yet: resolve its directory and keep the
  // last part as given.
  const char* slash = std::strrchr(name, '/');
  const char* base = slash ? slash + 1 : name;
  char dir[PATH_MAX];
  // For "/x" the general branch would copy zero characters and leave an empty directory name.
  if (slash == name) {
    std::strcpy(dir, "/");
  } else if (slash) {
    std::size_t n = static_cast<std::size_t>(slash - name);
    std::memcpy(dir, name, n);
    dir[n] = '\0';
  } else {
    std::strcpy(dir, ".");
  }
  if (realpath(dir, resolved) && copy_name(buffer, resolved) &&
      (*base == '\0' || append_part(buffer, base, std::strlen(base))))
    return;
  // This starts the buffer afresh, discarding whatever the attempt above left there.
  if (!normalize(name, buffer)) buffer[0] = '\0';
}

void tmp_name(char* buffer) noexcept {
  buffer[0] = '\0';
  char name[] = P_tmpdir "/coinfoldXXXXXX";
  // mkstemp creates the file, which stays after the close and so keeps the name taken.
  int fd = mkstemp(name);
  if (fd < 0) return;
  ::close(fd);
  if (!copy_name(buffer, name)) buffer[0] = '\0';
}

bool file_exists(const char* name) noexcept {
  struct stat st;
  return stat(name, &st) == 0;
}

int unlink(const char* name) noexcept {
  return ::unlink(name);
}

void release_failed_reopen(std::FILE* stream) noexcept {
  std::fclose(stream);
}

}  // namespace coinfold::runtime::platform
