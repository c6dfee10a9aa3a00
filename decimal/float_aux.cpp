#include <coinfold/decimal/float_aux.h>

#include <cstddef>
#include <cstring>

#include <coinfold/decimal/generic_aux.h>
#include <coinfold/runtime/platform/files.h>

namespace coinfold::decimal {

namespace {

using text_io::text_afcb;

// The run of characters that the loader below takes from [q, end), found
// without touching the stream. False when the run may go on past end (so
// that only the stream can decide) or when the text needs the slow path's
// bookkeeping: a page terminator, or a field longer than room.
class literal_matcher {
 public:
  literal_matcher(const char* q, const char* end) : q_(q), end_(end) {}

  // One of c1, c2 next: take it.
  bool take(char c1, char c2) {
    if (q_ == end_) return fail();
    if (*q_ != c1 && *q_ != c2) return false;
    ++q_;
    return true;
  }
  bool take(char c) { return take(c, c); }

  template <bool extended>
  bool digits() {
    if (q_ == end_) return fail();
    if (!is_digit<extended>(*q_)) return false;
    for (;;) {
      do {
        if (++q_ == end_) return fail();
      } while (is_digit<extended>(*q_));
      // One underscore after a digit is taken; what follows it decides
      // whether the run goes on.
      if (*q_ != '_') return true;
      if (++q_ == end_) return fail();
      if (!is_digit<extended>(*q_)) return true;
    }
  }

  // The steps of load_real after the skip.
  void run() {
    take('+', '-');
    if (take('.')) {
      if (!digits<false>()) return;
    } else {
      if (!digits<false>()) return;
      if (take('#', ':')) {
        if (take('.')) {
          digits<true>();
        } else {
          digits<true>();
          if (take('.')) digits<true>();
        }
        take('#', ':');
      } else if (take('.')) {
        digits<false>();
      }
    }
    if (take('E', 'e')) {
      take('+', '-');
      digits<false>();
    }
  }

  bool complete() const { return !failed_; }
  const char* at() const { return q_; }

 private:
  template <bool extended>
  static bool is_digit(char c) {
    if (static_cast<unsigned char>(c - '0') <= 9) return true;
    if constexpr (extended) return static_cast<unsigned char>((c | 0x20) - 'a') <= 5;
    return false;
  }
  // Ran out of buffered text: every later step fails too, and the result is
  // not used.
  bool fail() {
    failed_ = true;
    q_ = end_;
    return false;
  }

  const char* q_;
  const char* end_;
  bool failed_ = false;
};

// load_real over the characters that the stream already holds, when they
// decide the whole field: the same characters are taken, with the same
// column and line counts, and nothing is read or pushed back. False, with
// nothing changed, when the slow path must decide.
bool load_buffered(text_afcb* file, std::span<char> buf, int& ptr) {
  if (!file || file->before_lm || file->mode == text_io::out_file ||
      file->mode == text_io::append_file)
    return false;
  const char* const begin = runtime::platform::buffered_begin(file->stream);
  const char* const end = runtime::platform::buffered_end(file->stream);
  const char* q = begin;
  text_io::count col = file->col;
  text_io::count lines = 0;
  // The skip: blanks and line terminators.
  for (;; ++q) {
    if (q == end) return false;
    if (*q == text_io::LM) {
      ++lines;
      col = 1;
    } else if (is_blank(static_cast<unsigned char>(*q))) {
      ++col;
    } else {
      break;
    }
  }
  if (*q == text_io::PM) return false;
  literal_matcher m(q, end);
  m.run();
  if (!m.complete()) return false;
  const auto n = static_cast<std::size_t>(m.at() - q);
  if (ptr + 1 + static_cast<long long>(n) > static_cast<long long>(buf.size()) ||
      col > text_io::count_last - static_cast<text_io::count>(n) ||
      file->line > text_io::count_last - lines)
    return false;
  // A short field is copied as one block of 16: the bytes past it land in
  // the buffer beyond the field, which nothing reads.
  constexpr std::size_t block = 16;
  if (n <= block && static_cast<std::size_t>(end - q) >= block &&
      static_cast<std::size_t>(ptr + 1) + block <= buf.size())
    std::memcpy(buf.data() + ptr + 1, q, block);
  else
    std::memcpy(buf.data() + ptr + 1, q, n);
  ptr += static_cast<int>(n);
  file->col = col + static_cast<text_io::count>(n);
  file->line += lines;
  runtime::platform::skip_buffered(file->stream, static_cast<std::size_t>(m.at() - begin));
  return true;
}

}  // namespace

void load_real(text_afcb* file, std::span<char> buf, int& ptr) {
  if (load_buffered(file, buf, ptr)) return;
  bool loaded;
  load_skip(file);
  load(file, buf, ptr, '+', '-');
  load(file, buf, ptr, '.', loaded);
  if (loaded) {
    load_digits(file, buf, ptr, loaded);
    if (!loaded) return;
  } else {
    load_digits(file, buf, ptr, loaded);
    if (!loaded) return;
    load(file, buf, ptr, '#', ':', loaded);
    if (loaded) {
      load(file, buf, ptr, '.', loaded);
      if (loaded) {
        load_extended_digits(file, buf, ptr);
      } else {
        load_extended_digits(file, buf, ptr);
        load(file, buf, ptr, '.', loaded);
        if (loaded) load_extended_digits(file, buf, ptr);
      }
      load(file, buf, ptr, '#', ':');
    } else {
      load(file, buf, ptr, '.', loaded);
      if (loaded) load_digits(file, buf, ptr);
    }
  }
  load(file, buf, ptr, 'E', 'e', loaded);
  if (loaded) {
    load(file, buf, ptr, '+', '-');
    load_digits(file, buf, ptr);
  }
}

}  // namespace coinfold::decimal
