#include <coinfold/text_io/text_io_take.h>

#include <coinfold/runtime/file_services.h>
#include <coinfold/text_io/text_io_impl.h>

namespace coinfold::text_io {

namespace host = runtime::host;

std::string_view take_buffered_field(text_afcb* file, field_extent extent, void* context) {
  if (!file || file->before_lm || (file->mode != in_file && file->mode != inout_file)) return {};
  host::buffered_chars held = host::buffered_input(file->stream);
  if (held.size == 0) {
    const int ch = getc(file);
    if (ch == EOF || host::unget_byte(ch, file->stream) == EOF) return {};
    held = host::buffered_input(file->stream);
    if (held.size == 0) return {};
  }
  const char* const begin = held.data;
  const char* const end = begin + held.size;
  const char* q = begin;
  count col = file->col;
  count lines = 0;
  for (;; ++q) {
    if (q == end) return {};
    if (*q == LM) {
      if (lines == count_last - file->line) return {};
      ++lines;
      col = 1;
    } else if (*q == ' ' || *q == '\t') {
      if (col == count_last) return {};
      ++col;
    } else {
      break;
    }
  }
  // A page terminator after a line terminator counts a page, and one after
  // blanks is a character of its own kind: both are the character steps'.
  if (*q == PM) return {};
  const std::size_t n = extent(q, end, context);
  if (n == take_undecided || n > static_cast<std::size_t>(count_last - col)) return {};
  file->col = col + static_cast<count>(n);
  file->line += lines;
  host::consume_buffered(file->stream, static_cast<std::size_t>(q - begin) + n);
  return {q, n};
}

bool give_back(text_afcb* file, char ch) {
  if (host::unget_byte(static_cast<unsigned char>(ch), file->stream) == EOF) return false;
  --file->col;
  return true;
}

}  // namespace coinfold::text_io
