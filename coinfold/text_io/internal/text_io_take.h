// Field input's take of characters straight from the stream's buffer.
#pragma once

#include <cstddef>
#include <string_view>

#include <coinfold/runtime/internal/file_services.h>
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

// Gives back to the file the ordinary character (no terminator) that get has
// just given: it is pushed back onto the stream and the column steps back
// over it. False, with nothing changed, when the stream does not take it.
bool give_back(text_afcb* file, char ch);

}  // namespace coinfold::text_io
