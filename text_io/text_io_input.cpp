/*
 * Reads characters from a C stream while keeping the page, line and column counters in step with
 * the marks consumed. A line mark, and a page mark after it, may already be gone from the stream
 * and recorded in before_lm and before_lm_pm, so get, the two skipping routines and read settle
 * that state before they read on. A PM taken from the stream ends a page only in a regular file.
 * Block reads deliver marks as bytes and leave the counters alone.
 */
#include <coinfold/text_io/text_io.h>

#include <cstring>

#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/io_exceptions.h>
#include <coinfold/runtime/startup.h>

#include <coinfold/text_io/text_io_impl.h>

namespace coinfold::text_io {

namespace platform = runtime::platform;

using impl::raise;

int getc(text_afcb* file) {
  int ch = std::fgetc(file->stream);
  if (ch == EOF && std::ferror(file->stream)) raise(runtime::device_error, "a-textio:778");
  return ch;
}

void ungetc(int ch, text_afcb* file) {
  // EOF is ignored, so a caller may hand back whatever it looked ahead at.
  if (ch != EOF && std::ungetc(ch, file->stream) == EOF)
    raise(runtime::device_error, "a-textio:1792");
}

int nextc(text_afcb* file) {
  int ch = std::fgetc(file->stream);
  if (ch == EOF) {
    if (std::ferror(file->stream)) raise(runtime::device_error, "a-textio:962");
    return EOF;
  }
  if (std::ungetc(ch, file->stream) == EOF) raise(runtime::device_error, "a-textio:967");
  return ch;
}

char get(text_afcb* file) {
  check_read_status(file);
  if (file->before_lm) {
    file->before_lm = false;
    file->col = 1;
    if (file->before_lm_pm) {
      file->before_lm_pm = false;
      file->line = 1;
      ++file->page;
    } else {
      ++file->line;
    }
  }
  for (;;) {
    int ch = getc(file);
    if (ch == EOF) raise(runtime::end_error, "a-textio:409");
    if (ch == LM) {
      ++file->line;
      file->col = 1;
    } else if (ch == PM && file->is_regular_file) {
      ++file->page;
      file->line = 1;
    } else {
      ++file->col;
      return static_cast<char>(ch);
    }
  }
}

char get() {
  return get(current_in);
}

namespace impl {

void set_input_col(text_afcb* file, positive_count to) {
  if (file->before_lm) {
    file->before_lm = false;
    file->before_lm_pm = false;
    ++file->line;
    file->col = 1;
  }
  for (;;) {
    int ch = getc(file);
    if (ch == EOF) raise(runtime::end_error, "a-textio:1394");
    if (ch == LM) {
      ++file->line;
      file->col = 1;
    } else if (ch == PM && file->is_regular_file) {
      ++file->page;
      file->line = 1;
      // The target is tested before counting: with to = 3 and "abc" from column 1, a and b are
      // consumed and c is pushed back. A column already past the target runs on to a later line.
      file->col = 1;
    } else if (file->col == to) {
      ungetc(ch, file);
      return;
    } else {
      ++file->col;
    }
  }
}

// One skip_line(file, 1) of an input file.
void skip_input_line(text_afcb* file) {
  bool page_pending = false;
  if (file->before_lm) {
    page_pending = file->before_lm_pm;
    file->before_lm = false;
    file->before_lm_pm = false;
  } else {
    int ch = getc(file);
    // Only an immediate EOF is an error; one after some characters ends the line like a mark.
    if (ch == EOF) raise(runtime::end_error, "a-textio:1596");
    while (ch != LM && ch != EOF) ch = getc(file);
  }
  file->col = 1;
  ++file->line;
  if (page_pending) {
    ++file->page;
    file->line = 1;
  } else if (file->is_regular_file) {
    int ch = getc(file);
    if (ch == PM || ch == EOF) {
      ++file->page;
      file->line = 1;
    } else {
      ungetc(ch, file);
    }
  }
}

}  // namespace impl

std::size_t text_afcb::read(std::span<std::byte> item) {
  if (mode != in_file) raise(runtime::mode_error, "a-textio:1215");
  if (item.empty()) return 0;
  if (before_lm) {
    if (before_lm_pm) {
      // The PM goes back so that fread delivers it right after the LM stored in item[0].
      std::ungetc(PM, stream);
      before_lm_pm = false;
    }
    before_lm = false;
    item[0] = std::byte{LM};
    std::size_t rest =
        item.size() > 1 ? std::fread(item.data() + 1, 1, item.size() - 1, stream) : 0;
    return rest + 1;
  }
  int fd = platform::fileno(stream);
  platform::set_binary_mode(fd);
  std::size_t n = std::fread(item.data(), 1, item.size(), stream);
  if (n < item.size() && std::ferror(stream)) raise(runtime::device_error, "a-textio:1273");
  platform::set_text_mode(fd);
  return n;
}

}  // namespace coinfold::text_io
