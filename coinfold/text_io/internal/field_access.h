// What the field input and output of the decimal library use of a text file:
// the take of a field's characters one at a time (take, peek, give back) by
// a reading that can be undone, the take of a whole field from the stream's
// buffer, the steps of the counters over what was read, and the output run
// of a field laid out in the stream's buffer. The field library reaches the
// file through this header alone, never through the stream itself.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <coinfold/runtime/internal/file_services.h>
#include <coinfold/text_io/internal/text_io_impl.h>
#include <coinfold/text_io/text_io.h>

namespace coinfold::text_io {

// What extent gives when the characters it is shown do not decide the
// field (it may go on past them).
inline constexpr std::size_t take_undecided = static_cast<std::size_t>(-1);

namespace impl {
// The stream's buffer for a take, filled by one read and a push-back of what
// it gave when it is empty; empty at the end of the file and where the C
// library does not show its buffer.
runtime::host::buffered_chars buffer_for_take(text_afcb* file);
// device_error with message where.
[[noreturn, gnu::cold]] void field_read_failed(const char* where);
}  // namespace impl

// The skip and the take of a free-format field over the characters that the
// stream already holds: the blanks and line terminators in front are passed
// and counted as get counts them, extent(first, last) gives the length of
// the field at the first other character (no terminator is in a field) or
// take_undecided, and the field is taken and counted as that many calls of
// get would count it. Gives the field's characters, which stay readable
// until the next operation on the file.
//
// All or nothing: a null view, with nothing taken and no counter changed,
// when the buffer cannot decide the whole of it, and whenever the character
// steps are needed to get it right: a file not open for input or standing
// before a line terminator, a page terminator in the skip, the end of the
// buffer before the field ends, a counter that would pass count_last (the
// character steps fail on it), or a C library that does not show its
// buffer. An empty buffer is filled by one read: that read is the first of
// the skip, and its failure is the skip's, device_error as getc reports it.
//
// Inline, so that the field's scan joins the take in one pass with no call
// between them.
template <class Extent>
[[gnu::always_inline]] inline std::string_view take_buffered_field(text_afcb* file,
                                                                   Extent&& extent) {
  // Where the C library does not show its buffer, the character steps do
  // it all.
  if constexpr (!runtime::host::shows_read_ahead) return {};
  if (!file || file->before_lm || (file->mode != in_file && file->mode != inout_file)) return {};
  runtime::host::buffered_chars held = runtime::host::buffered_input(file->stream);
  if (held.size == 0) [[unlikely]] {
    held = impl::buffer_for_take(file);
    if (held.size == 0) return {};
  }
  const char* const begin = held.data;
  const char* const end = begin + held.size;
  const char* q = begin;
  count col = file->col;
  count lines = 0;
  for (;; ++q) {
    if (q == end) [[unlikely]]
      return {};
    if (*q == LM) {
      if (lines == count_last - file->line) [[unlikely]]
        return {};
      ++lines;
      col = 1;
    } else if (*q == ' ' || *q == '\t') {
      if (col == count_last) [[unlikely]]
        return {};
      ++col;
    } else {
      break;
    }
  }
  // A page terminator after a line terminator counts a page, and one after
  // blanks is a character of its own kind: both are the character steps'.
  if (*q == PM) [[unlikely]]
    return {};
  const std::size_t n = extent(q, end);
  if (n == take_undecided || n > static_cast<std::size_t>(count_last - col)) [[unlikely]]
    return {};
  file->col = col + static_cast<count>(n);
  file->line += lines;
  runtime::host::consume_buffered(file->stream, static_cast<std::size_t>(q - begin) + n);
  return {q, n};
}

// A field's read of a text file by its character steps, which can be
// undone: it notes where the file stands when it begins and every byte it
// takes, so that after a read that fails on the way (device_error) undo
// gives all of them back, and the next read sees the same bytes from the
// same position with the counters as they were. A field is read whole
// again, never in two parts. Blanks and terminators that the field's skip
// passed go back too. One reading per field, which the file's thread owns
// while it lives.
class field_reading {
 public:
  explicit field_reading(text_afcb* file) noexcept
      : file_(file),
        page_(file ? file->page : 0),
        line_(file ? file->line : 0),
        col_(file ? file->col : 0),
        before_lm_(file && file->before_lm),
        before_lm_pm_(file && file->before_lm_pm) {}
  field_reading(const field_reading&) = delete;
  field_reading& operator=(const field_reading&) = delete;

  text_afcb* file() const noexcept { return file_; }

  // The next byte of the stream as a code 0 .. 255, or eof_char, with no
  // counter change; device_error "a-tigeau:101" when the read fails (the
  // blank skip, which reads as get does, names get's place instead). A
  // read that a signal interrupted is made again.
  int take(const char* failed_at = "a-tigeau:101") {
    const int ch = runtime::host::read_char(file_->stream);
    if (ch < 0) [[unlikely]] {
      if (ch == eof_char) return ch;
      impl::field_read_failed(failed_at);
    }
    if (taken_ < sizeof first_) [[likely]]
      first_[taken_] = static_cast<char>(ch);
    else
      note_more(static_cast<char>(ch));
    ++taken_;
    return ch;
  }
  // Gives back ch, which take has just given; nothing for eof_char.
  // device_error "a-tigeau:471" when the stream does not take it.
  void untake(int ch) {
    if (ch == eof_char) return;
    if (runtime::host::unget_byte(ch, file_->stream) == EOF) [[unlikely]]
      impl::field_read_failed("a-tigeau:471");
    --taken_;
    if (taken_ >= sizeof first_) more_.pop_back();
  }
  // The next byte without taking it, as take gives it; device_error
  // "a-tigeau:401" when the read fails.
  int peek();

  // What the field read is counted in, as get counts it; layout_error
  // "count overflow" with the counter as it was at count_last.
  void count_column() { impl::count_column(file_); }
  void count_line() { impl::count_line(file_); }
  void count_page() { impl::count_page(file_); }

  // Passes a line terminator that a look-ahead left pending, and the page
  // terminator with it when that was taken too, as get passes them: the line
  // (or the page) is counted and the column starts again. When the step
  // cannot be counted the terminators stay pending.
  void pass_pending_line_end() {
    if (!file_->before_lm) return;
    if (file_->before_lm_pm)
      count_page();
    else
      count_line();
    file_->col = 1;
    impl::clear_pending(file_);
  }

  // After a failed read: every byte taken goes back to the stream, last
  // first, and the counters and the pending terminators are as they were
  // when the reading began.
  void undo() noexcept;

 private:
  void note_more(char c);

  text_afcb* file_;
  count page_, line_, col_;
  bool before_lm_, before_lm_pm_;
  std::size_t taken_ = 0;
  char first_[48];
  std::string more_;  // the bytes taken past the first 48
};

// Pushes ch, a code 0 .. 255, back onto the file's stream with no counter
// change. False when the stream does not take it.
bool push_back(text_afcb* file, int ch) noexcept;

// Field output: the checks of an output file and the run of a field laid
// out in the stream's buffer itself.
using impl::check_output;
using impl::commit_output_run;
using impl::open_output_run;
using impl::output_run;

// Holds a standard file's lock while it lives, when the calling thread does
// not hold it already, so that a field reaches the file whole and its
// counters change in one step for every other thread; the text operations
// that the field calls find the lock theirs. Any other file takes nothing.
class field_lock {
 public:
  explicit field_lock(const text_afcb* file) noexcept
      : file_(impl::lock_wanted(file) ? file : nullptr) {
    if (file_) [[unlikely]] {
      runtime::host::lock_stream(file_->stream);
      outer_ = impl::locked_standard_file;
      impl::locked_standard_file = file_;
    }
  }
  ~field_lock() {
    if (file_) [[unlikely]] {
      impl::locked_standard_file = outer_;
      runtime::host::unlock_stream(file_->stream);
    }
  }
  field_lock(const field_lock&) = delete;
  field_lock& operator=(const field_lock&) = delete;

 private:
  const text_afcb* file_;
  const text_afcb* outer_ = nullptr;
};

}  // namespace coinfold::text_io
