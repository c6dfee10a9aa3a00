// Field input's take of characters straight from the stream's buffer.
#pragma once

#include <cstddef>
#include <string_view>

#include <coinfold/text_io/text_io.h>

namespace coinfold::text_io {

// The length of the field at the start of [first, last), or take_undecided
// when those characters do not decide it (the field may go on past last).
using field_extent = std::size_t (*)(const char* first, const char* last, void* context);
inline constexpr std::size_t take_undecided = static_cast<std::size_t>(-1);

// The skip and the take of a free-format field over the characters that the
// stream already holds: the blanks and line terminators in front are passed
// and counted as get counts them, extent finds the field at the first other
// character, and the field is taken and counted as that many calls of get
// would count it. Gives the field's characters, which stay readable until
// the next operation on the file.
//
// All or nothing: a null view, with nothing taken and no counter changed,
// when the buffer cannot decide the whole of it, and whenever the character
// steps are needed to get it right: a file not open for input or standing
// before a line terminator, a page terminator in the skip, the end of the
// buffer before the field ends, a counter that would pass count_last (the
// character steps fail on it), or a C library that does not show its
// buffer. An empty buffer is filled by one read and a push-back of what it
// gave: that read is the first of the skip, and its failure is the skip's,
// device_error as getc reports it.
std::string_view take_buffered_field(text_afcb* file, field_extent extent, void* context);

template <class Extent>
std::string_view take_buffered_field(text_afcb* file, Extent& extent) {
  return take_buffered_field(
      file,
      [](const char* first, const char* last, void* context) {
        return (*static_cast<Extent*>(context))(first, last);
      },
      &extent);
}

// Gives back to the file the ordinary character (no terminator) that get has
// just given: it is pushed back onto the stream and the column steps back
// over it. False, with nothing changed, when the stream does not take it.
bool give_back(text_afcb* file, char ch);

}  // namespace coinfold::text_io
