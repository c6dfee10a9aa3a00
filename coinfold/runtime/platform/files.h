// File-system services of the host, for the file layer.
#pragma once

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#if defined(__SANITIZE_THREAD__)
#define COINFOLD_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define COINFOLD_TSAN 1
#endif
#endif
#ifdef COINFOLD_TSAN
#include <sanitizer/tsan_interface.h>
#endif

// The buffered fast paths look into glibc's FILE: its read pointers give
// the bytes read ahead. A build with COINFOLD_PLAIN_STDIO, or a C library
// without those fields, keeps to the plain calls.
#if defined(__GLIBC__) && !defined(COINFOLD_PLAIN_STDIO)
#define COINFOLD_STREAM_FIELDS 1
#endif

namespace coinfold::runtime::platform {

// Whether buffered_input shows the bytes a stream has read ahead.
#ifdef COINFOLD_STREAM_FIELDS
inline constexpr bool shows_read_ahead = true;
#else
inline constexpr bool shows_read_ahead = false;
#endif

// POSIX streams do not translate line ends.
inline constexpr bool text_translation_required = false;
inline constexpr int constant_eof = EOF;
inline constexpr int iofbf = _IOFBF;
inline constexpr int iolbf = _IOLBF;
inline constexpr int ionbf = _IONBF;
inline constexpr int max_path_len = PATH_MAX;

int fileno(std::FILE* stream) noexcept;
bool is_regular_file(int fd) noexcept;
void set_binary_mode(int fd) noexcept;
void set_text_mode(int fd) noexcept;

// A file is used by one thread at a time, and an operation on a standard
// file holds the stream's lock across its calls (lock_stream), so the lock
// that stdio takes on every call buys nothing on the output paths.
inline std::size_t put_bytes(const void* data, std::size_t size, std::size_t n,
                             std::FILE* stream) noexcept {
  return ::fwrite_unlocked(data, size, n, stream);
}
inline int put_byte(int c, std::FILE* stream) noexcept {
  return ::fputc_unlocked(c, stream);
}
// The part of stream's output buffer that putc would fill in place, without a call into the
// C library: n characters stored at begin (n at most end - begin) and then handed over with
// commit_buffered_output are n putc calls. The C library leaves it empty when a store must
// go through it (an unbuffered or line-buffered stream, a full buffer, a stream not set for
// output); so is it where the C library does not show its buffer, or when
// COINFOLD_PLAIN_STDIO asks for the plain calls, and the callers then write through
// put_bytes.
struct output_window {
  char* begin;
  char* end;
};
inline output_window buffered_output(std::FILE* stream) noexcept {
#if defined(__GLIBC__) && !defined(COINFOLD_PLAIN_STDIO)
  return {stream->_IO_write_ptr, stream->_IO_write_end};
#else
  (void)stream;
  return {nullptr, nullptr};
#endif
}
inline void commit_buffered_output(std::FILE* stream, std::size_t n) noexcept {
#if defined(__GLIBC__) && !defined(COINFOLD_PLAIN_STDIO)
  stream->_IO_write_ptr += n;
#else
  (void)stream;
  (void)n;
#endif
}

// The stream's own recursive lock, which the locked stdio calls take too:
// held across several unlocked calls it makes them one step for every other
// thread. The thread sanitizer does not see into the C library's lock, so
// it is told.
inline void lock_stream(std::FILE* stream) noexcept {
  ::flockfile(stream);
#ifdef COINFOLD_TSAN
  __tsan_acquire(stream);
#endif
}
inline void unlock_stream(std::FILE* stream) noexcept {
#ifdef COINFOLD_TSAN
  __tsan_release(stream);
#endif
  ::funlockfile(stream);
}

// The stream's lock as lock_stream takes it, for the end of a process where
// a fault may have left the C library's own locks held: waiting no longer
// than until the deadline (platform/threads.h). False without it.
bool lock_stream_until(std::FILE* stream, std::int64_t deadline) noexcept;

// What read_char gives for a read that failed.
inline constexpr int read_failed = EOF - 1;

// One character of stream for the input paths, without the stream's lock
// as above: a code 0 .. 255, EOF at the end of the file, or read_failed when
// the read failed. A read that a signal interrupted delivered nothing and is
// made again. After a failure the stream's error state is cleared, so that
// each failure is reported once: a later read that succeeds gives its data,
// and a later end of the file is an end of the file.
inline int read_char(std::FILE* stream) noexcept {
  for (;;) {
    const int ch = ::getc_unlocked(stream);
    if (ch != EOF) [[likely]]
      return ch;
    if (!::ferror_unlocked(stream)) return EOF;
    const bool interrupted = errno == EINTR;
    ::clearerr_unlocked(stream);
    if (!interrupted) return read_failed;
  }
}

// fread of n bytes into data, the same way: interrupted reads are made
// again for the bytes still missing, and after a failure the stream's error
// state is cleared and failed is set. Returns the number of bytes stored;
// fewer than n without failed means the end of the file.
std::size_t read_bytes(void* data, std::size_t n, std::FILE* stream, bool& failed) noexcept;

// A character pushed back right after it was read from the stream's buffer
// only steps the buffer back over it, which is what the C library's own
// push-back does in that case; any other push-back goes to ungetc.
inline int unget_byte(int c, std::FILE* stream) noexcept {
#ifdef COINFOLD_STREAM_FIELDS
  if (c != EOF && stream->_IO_read_ptr > stream->_IO_read_base &&
      static_cast<unsigned char>(stream->_IO_read_ptr[-1]) == c) {
    --stream->_IO_read_ptr;
    stream->_flags &= ~_IO_EOF_SEEN;
    return c;
  }
#endif
  return std::ungetc(c, stream);
}

// The bytes that stream has read ahead and not yet handed out: getc would
// give them in this order without reading from the file. Empty where the C
// library does not show them.
inline const char* buffered_begin([[maybe_unused]] std::FILE* stream) noexcept {
#ifdef COINFOLD_STREAM_FIELDS
  return stream->_IO_read_ptr;
#else
  (void)stream;
  return nullptr;
#endif
}
inline const char* buffered_end([[maybe_unused]] std::FILE* stream) noexcept {
#ifdef COINFOLD_STREAM_FIELDS
  return stream->_IO_read_ptr < stream->_IO_read_end ? stream->_IO_read_end : stream->_IO_read_ptr;
#else
  (void)stream;
  return nullptr;
#endif
}
// Hands out the first n of those bytes, as n calls of getc would.
inline void skip_buffered(std::FILE* stream, std::size_t n) noexcept {
#ifdef COINFOLD_STREAM_FIELDS
  stream->_IO_read_ptr += n;
#else
  (void)stream;
  (void)n;
#endif
}

// The same bytes as one view, for the line readers that scan them in place.
struct buffered_chars {
  const char* data;
  std::size_t size;
};
inline buffered_chars buffered_input(std::FILE* stream) noexcept {
  const char* begin = buffered_begin(stream);
  return {begin, static_cast<std::size_t>(buffered_end(stream) - begin)};
}
// n is at most the size buffered_input gave.
inline void consume_buffered(std::FILE* stream, std::size_t n) noexcept {
  skip_buffered(stream, n);
}

// Where getc finds the stream's next byte and the end of the bytes read
// ahead, so that a reader can take them as getc would, through the stream's
// own pointers; both are where a second call finds them after any other
// operation on the stream. None where the C library does not show them.
struct read_pointers {
  char** next;
  char** end;
};
inline read_pointers stream_read_pointers(std::FILE* stream) noexcept {
#ifdef COINFOLD_STREAM_FIELDS
  return {&stream->_IO_read_ptr, &stream->_IO_read_end};
#else
  (void)stream;
  return {nullptr, nullptr};
#endif
}

// Names of external files. Each writes a NUL-terminated name of at most
// max_path_len characters into buffer (max_path_len + 1 characters) and
// leaves it empty when it cannot.
//
// full_name gives one absolute name per external file: the directories are
// resolved through their links, so two spellings of one file compare equal.
void full_name(const char* name, char* buffer) noexcept;
// A fresh file in the temporary directory, created empty so that the name
// stays unique.
void tmp_name(char* buffer) noexcept;

bool file_exists(const char* name) noexcept;

// Releases a stream whose freopen failed: the C library has closed its file
// but, in glibc, keeps the stream object until it is closed as well.
void release_failed_reopen(std::FILE* stream) noexcept;
// Returns 0 on success, like unlink.
int unlink(const char* name) noexcept;

}  // namespace coinfold::runtime::platform
