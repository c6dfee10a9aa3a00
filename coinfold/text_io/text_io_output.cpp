/*
 * Writes text to a file's stream while keeping column, line and page counters in step with what
 * has gone out. Single characters pass through put_char, longer text goes in blocks when the line
 * is unbounded, and terminators come from new_line, new_page or put_line's own block. The text
 * operations check the file's mode and the counters' room first, then write, then advance the
 * counters. Overloads without a file use current_out. The layout calls reach a position by
 * emitting spaces, line ends or page ends.
 */
#include <coinfold/text_io/text_io.h>

#include <cstring>

#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/io_exceptions.h>
#include <coinfold/runtime/startup.h>

#include <coinfold/text_io/internal/text_io_impl.h>

namespace coinfold::text_io {

namespace host = runtime::host;

using impl::check_output;
using impl::check_room;
using impl::raise;
using impl::set_input_col;
using impl::skip_input_line;

namespace {

// A put_line of up to this many characters goes out with its terminators
// in one block.
constexpr std::size_t max_block_line = 512;

void put_char(text_afcb* file, char item, const char* failure_message) {
  if (impl::lock_wanted(file)) [[unlikely]]
    return impl::locked(put_char, file, item, failure_message);
  check_output(file);
  // The wrap is lazy: with line_length 80, the 80th character leaves col at 81, and the line ends
  // only when another character arrives.
  if (file->line_length != 0 && file->col > file->line_length) new_line(file, 1);
  check_room(file->col, 1);
  if (host::put_byte(static_cast<unsigned char>(item), file->stream) == EOF)
    raise(runtime::device_error, failure_message);
  ++file->col;
}

}  // namespace

void text_afcb::write(std::span<const std::byte> item) {
  bool has_lm =
      host::text_translation_required && std::memchr(item.data(), LM, item.size()) != nullptr;
  if (mode == in_file) raise(runtime::mode_error, "a-textio:1835");
  int fd = host::fileno(stream);
  // Text buffered earlier must leave under text mode, so it is flushed before the switch. The
  // second flush pushes this item out while binary mode still holds, so its LM bytes stay
  // untranslated.
  if (has_lm) {
    if (std::fflush(stream) == EOF) raise(runtime::device_error, "a-textio:1853");
    host::set_binary_mode(fd);
  }
  if (std::fwrite(item.data(), 1, item.size(), stream) != item.size())
    raise(runtime::device_error, "a-textio:1860");
  if (has_lm) {
    if (std::fflush(stream) == EOF) raise(runtime::device_error, "a-textio:1869");
    host::set_text_mode(fd);
  }
}

// Output.

void put(text_afcb* file, char item) {
  put_char(file, item, "a-textio:1052");
}
void put(char item) {
  put_char(current_out, item, "a-textio:1069");
}

void put(text_afcb* file, std::string_view item) {
  if (impl::lock_wanted(file)) [[unlikely]]
    return impl::locked(put, file, item);
  // The checks' common outcome is tested here and the checking routines, which raise, are
  // called only when one fails: a field costs little more than its write.
  if (!file || file->mode == in_file) [[unlikely]]
    check_output(file);
  if (item.empty()) return;
  if (file->line_length == 0) [[likely]] {
    // Comparing with the room left, rather than adding to col, keeps a long item from overflowing
    // the count.
    if (item.size() > static_cast<std::size_t>(count_last - file->col)) [[unlikely]]
      check_room(file->col, item.size());
    write_buf(file, item.data(), item.size());
    file->col += static_cast<count>(item.size());
  } else {
    // A bounded line may have to break inside the item, so each character takes the wrapping path.
    for (char c : item) put(file, c);
  }
}

void put(std::string_view item) {
  put(current_out, item);
}

void put_line(text_afcb* file, std::string_view item) {
  if (impl::lock_wanted(file)) [[unlikely]]
    return impl::locked(put_line, file, item);
  check_output(file);
  if (file->line_length != 0) {
    put(file, item);
    new_line(file, 1);
    return;
  }
  const bool page_ends = file->page_length != 0 && file->line >= file->page_length;
  // Tested before anything is written, so a full counter leaves the file untouched. At a page end
  // line restarts at 1, so only page needs room.
  check_room(page_ends ? file->page : file->line, 1);
  // A 600-character item sends its first 88 characters directly; the last 512 share the buffer
  // with the terminators.
  if (item.size() > max_block_line) {
    std::size_t head = item.size() - max_block_line;
    write_buf(file, item.data(), head);
    item.remove_prefix(head);
  }
  // The line, LM and possibly PM.
  char buffer[max_block_line + 2];
  std::size_t n = item.size();
  if (n > 0) std::memcpy(buffer, item.data(), n);
  buffer[n++] = LM;
  if (page_ends) buffer[n++] = PM;
  write_buf(file, buffer, n);
  if (page_ends) {
    file->line = 1;
    ++file->page;
  } else {
    ++file->line;
  }
  file->col = 1;
}

void put_line(std::string_view item) {
  put_line(current_out, item);
}

void new_line(text_afcb* file, positive_count spacing) {
  if (impl::lock_wanted(file)) [[unlikely]]
    return impl::locked(new_line, file, spacing);
  if (spacing < 1) runtime::rcheck_04("a-textio", 901);
  if (!file || file->mode == in_file) [[unlikely]]
    check_output(file);
  // Without a page length no PM can fall due, so a single LM with room in line skips the loop.
  if (spacing == 1 && file->page_length == 0 && file->line != count_last) [[likely]] {
    putc(LM, file);
    ++file->line;
    file->col = 1;
    return;
  }
  for (positive_count k = 0; k < spacing; ++k) {
    bool page_ends = file->page_length != 0 && file->line >= file->page_length;
    // The LM is counted before a PM resets the line, so both must have room.
    if (file->line == count_last || (page_ends && file->page == count_last)) [[unlikely]] {
      check_room(file->line, 1);
      check_room(file->page, 1);
    }
    putc(LM, file);
    ++file->line;
    if (page_ends) {
      putc(PM, file);
      file->line = 1;
      ++file->page;
    }
  }
  file->col = 1;
}

void new_line(positive_count spacing) {
  new_line(current_out, spacing);
}

void new_page(text_afcb* file) {
  if (impl::lock_wanted(file)) [[unlikely]]
    return impl::locked(new_page, file);
  check_output(file);
  check_room(file->page, 1);
  if (file->col != 1 || file->line == 1) putc(LM, file);
  putc(PM, file);
  ++file->page;
  file->line = 1;
  file->col = 1;
}

void new_page() {
  new_page(current_out);
}

void flush() {
  flush(current_out);
}

// Leaves the counters alone; callers advance them after the write succeeds.
void putc(int ch, text_afcb* file) {
  if (host::put_byte(ch, file->stream) == EOF) raise(runtime::device_error, "a-textio:1194");
}

void terminate_line(text_afcb* file) {
  check_file_open(file);
  if (file->mode == in_file) return;
  // A partial line is ended. An untouched out_file gets one empty line, but the standard files and
  // files in append mode do not.
  if (file->col != 1) {
    new_line(file, 1);
  } else if (file != standard_err && file != standard_out && file->line == 1 && file->page == 1 &&
             file->mode == out_file) {
    new_line(file, 1);
  }
}

// Layout.

void set_col(text_afcb* file, positive_count to) {
  if (to < 1) runtime::rcheck_04("a-textio", 1339);
  check_file_open(file);
  if (file->mode == in_file) {
    set_input_col(file, to);
    return;
  }
  if (file->line_length != 0 && to > file->line_length)
    raise(runtime::layout_error, "a-textio:1352");
  // From column 10, a target of 5 ends the line and writes four spaces. The target is within
  // line_length, so the padding cannot wrap.
  if (to < file->col) new_line(file, 1);
  while (file->col < to) put(file, ' ');
}

void set_col(positive_count to) {
  set_col(current_out, to);
}

void set_line(text_afcb* file, positive_count to) {
  if (to < 1) runtime::rcheck_04("a-textio", 1466);
  check_file_open(file);
  if (to == file->line) return;
  if (file->mode == in_file) {
    while (file->line != to) skip_input_line(file);
    return;
  }
  if (file->page_length != 0 && to > file->page_length)
    raise(runtime::layout_error, "a-textio:1477");
  if (to < file->line) new_page(file);
  while (file->line < to) new_line(file, 1);
}

void set_line(positive_count to) {
  set_line(current_out, to);
}

void set_line_length(text_afcb* file, count to) {
  if (to < 0) runtime::rcheck_04("a-textio", 1511);
  check_output(file);
  // Zero means unbounded. If col is already past a new bound, the next character wraps first.
  file->line_length = to;
}

void set_line_length(count to) {
  set_line_length(current_out, to);
}

void set_page_length(text_afcb* file, count to) {
  if (to < 0) runtime::rcheck_04("a-textio", 1544);
  check_output(file);
  file->page_length = to;
}

void set_page_length(count to) {
  set_page_length(current_out, to);
}

}  // namespace coinfold::text_io
