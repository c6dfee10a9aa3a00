/*
 * Runs text files over C stdio streams, keeping page, line and column counters in step with the
 * terminators written or consumed. Output checks the file, then the room left in the counters,
 * then writes, and moves a counter only after its write succeeded. On input, before_lm and
 * before_lm_pm mark terminators already taken from the stream but not yet counted, so readers must
 * settle them first. Forms without a file forward to current_out, which is null until elaborate()
 * points it at standard output.
 */
#include "text_io/text_io.h"

#include <cstring>

#include "runtime/exceptions.h"
#include "runtime/io_exceptions.h"
#include "runtime/startup.h"

namespace coinfold::text_io {

namespace platform = runtime::platform;

namespace {

// constinit guarantees that these blocks need no run-time construction, so pointers to them are
// valid before any static constructor runs.
constinit text_afcb standard_in_afcb;
constinit text_afcb standard_out_afcb;
constinit text_afcb standard_err_afcb;

// Stored names carry their NUL, like any name the file layer keeps.
constexpr char in_name[] = "*stdin";
constexpr char out_name[] = "*stdout";
constexpr char err_name[] = "*stderr";
constexpr char null_str[] = "";

// What the reference forms hand out while a current file is closed.
text_afcb* const no_file = nullptr;

// A put_line of up to this many characters goes out with its terminators
// in one block.
constexpr std::size_t max_block_line = 512;

[[noreturn]] void raise(runtime::exception_data& id, const char* message) {
  runtime::raise_exception_always(&id, message);
}

// The null test must come first, as the mode is read through the pointer. Append files pass, since
// only in_file is refused.
void check_output(const text_afcb* file) {
  if (!file) [[unlikely]]
    raise(runtime::status_error, "s-fileio:187");
  if (file->mode == in_file) [[unlikely]]
    raise(runtime::mode_error, "s-fileio:189");
}

// The counters stop at count_last: an operation that would carry one past
// it fails before it writes anything.
void check_room(count counter, std::size_t growth) {
  // Comparing with the room left avoids a signed sum that could overflow. At count_last - 2, a
  // growth of 2 passes and 3 fails.
  if (growth > static_cast<std::size_t>(count_last - counter)) [[unlikely]]
    raise(runtime::layout_error, "count overflow");
}

// The file-level operations of file_io work on afcb handles; the text
// handle follows what they leave in theirs, also when they fail.
template <class Operation>
void on_base_handle(text_afcb*& file, Operation operation) {
  // A text_afcb*& cannot bind to an afcb*&, so the operation works on a copy that is written back
  // on both paths.
  afcb* base = file;
  try {
    operation(base);
  } catch (...) {
    file = static_cast<text_afcb*>(base);
    throw;
  }
  file = static_cast<text_afcb*>(base);
}

void open_text(text_afcb*& file, file_mode mode, std::string_view name, std::string_view form,
               bool creat, std::FILE* stream) {
  text_afcb dummy;
  afcb* base = file;
  open(base, dummy, mode, name, form, 'T', creat, true, stream);
  file = static_cast<text_afcb*>(base);
  // The block holds a pointer to itself so that the reference forms can return a reference that
  // lives as long as the block.
  file->self = file;
}

// Folding is lazy: with a line length of 3, the third character leaves col at 4 and the line open,
// and only a fourth one calls new_line first. That call precedes the room check because it sets
// col back to 1.
void put_char(text_afcb* file, char item, const char* failure_message) {
  check_output(file);
  if (file->line_length != 0 && file->col > file->line_length) new_line(file, 1);
  check_room(file->col, 1);
  if (platform::fputc_nolock(static_cast<unsigned char>(item), file->stream) == EOF)
    raise(runtime::device_error, failure_message);
  ++file->col;
}

// EOF is returned for the end of the file only; a read error raises instead.
int getc(text_afcb* file) {
  int ch = std::fgetc(file->stream);
  if (ch == EOF && std::ferror(file->stream)) raise(runtime::device_error, "a-textio:778");
  return ch;
}

// EOF is accepted and ignored, so a caller may hand back whatever getc gave.
void ungetc(int ch, text_afcb* file) {
  if (ch != EOF && std::ungetc(ch, file->stream) == EOF)
    raise(runtime::device_error, "a-textio:1792");
}

void set_input_col(text_afcb* file, positive_count to) {
  if (file->before_lm) {
    file->before_lm = false;
    file->before_lm_pm = false;
    ++file->line;
    file->col = 1;
  }
  // Stops before the first character at column to that is not a terminator, passing over lines
  // that are too short. For to = 3 and "a\nbcd" from column 1, it moves to the next line, skips b
  // and c, and pushes d back.
  for (;;) {
    int ch = getc(file);
    if (ch == EOF) raise(runtime::end_error, "a-textio:1394");
    if (ch == LM) {
      ++file->line;
      file->col = 1;
    } else if (ch == PM && file->is_regular_file) {
      ++file->page;
      file->line = 1;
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
    // The terminator was already read, so nothing more is taken from the stream; only the counters
    // remain to be moved.
    page_pending = file->before_lm_pm;
    file->before_lm = false;
    file->before_lm_pm = false;
  } else {
    int ch = getc(file);
    // The end of the file is an error only at the start. After at least one character it ends the
    // line as LM would.
    if (ch == EOF) raise(runtime::end_error, "a-textio:1596");
    while (ch != LM && ch != EOF) ch = getc(file);
  }
  file->col = 1;
  ++file->line;
  if (page_pending) {
    ++file->page;
    file->line = 1;
  } else if (file->is_regular_file) {
    // A page terminator directly after LM belongs to the line just skipped, and the end of the
    // file counts as a page end too. Other kinds of file are not read ahead here, where a read
    // could wait for input.
    int ch = getc(file);
    if (ch == PM || ch == EOF) {
      ++file->page;
      file->line = 1;
    } else {
      ungetc(ch, file);
    }
  }
}

// The lengths return to 0, meaning no limit, so a reset also drops limits set earlier.
void restart(text_afcb* file) noexcept {
  file->page = 1;
  file->line = 1;
  file->col = 1;
  file->line_length = 0;
  file->page_length = 0;
  file->before_lm = false;
  file->before_lm_pm = false;
}

void fill_standard(text_afcb& block, std::FILE* stream, const char* name, std::size_t name_length,
                   file_mode mode) {
  block.stream = stream;
  block.name = name;
  block.name_length = name_length;
  block.form = null_str;
  block.form_length = 0;
  block.mode = mode;
  block.is_regular_file = platform::is_regular_file(platform::fileno(stream));
  block.is_temporary_file = false;
  block.is_system_file = true;
  block.is_text_file = true;
  block.access_method = 'T';
  block.self = &block;
}

// The blocks are cleared before fill_standard runs, since clearing afterwards would wipe the
// stream and mode it stores. The sizes passed include the NUL, so *stdin has length 7.
void elaborate() {
  standard_in_afcb = text_afcb{};
  standard_out_afcb = text_afcb{};
  standard_err_afcb = text_afcb{};
  current_in = standard_in;
  current_out = standard_out;
  current_err = standard_err;

  fill_standard(standard_err_afcb, stderr, err_name, sizeof err_name, out_file);
  fill_standard(standard_in_afcb, stdin, in_name, sizeof in_name, in_file);
  fill_standard(standard_out_afcb, stdout, out_name, sizeof out_name, out_file);
  chain_file(standard_in);
  chain_file(standard_out);
  chain_file(standard_err);
  make_unbuffered(standard_out);
  make_unbuffered(standard_err);
}

// The constructor only registers elaborate() during static initialisation; the standard files are
// not touched at that point.
struct registration {
  registration() noexcept { runtime::register_elaboration(runtime::unit_slot::text_io, elaborate); }
} const registered;

}  // namespace

text_afcb* standard_in = &standard_in_afcb;
text_afcb* standard_out = &standard_out_afcb;
text_afcb* standard_err = &standard_err_afcb;
// While these are null, the output forms without a file raise status_error through check_output.
text_afcb* current_in = nullptr;
text_afcb* current_out = nullptr;
text_afcb* current_err = nullptr;

// The control block's operations.

std::size_t text_afcb::read(std::span<std::byte> item) {
  if (mode != in_file) raise(runtime::mode_error, "a-textio:1215");
  // Returning here leaves a pending LM in place, as there is no item[0] to receive it.
  if (item.empty()) return 0;
  // Pending terminators are given back to the caller as data. PM is pushed back before the fread
  // so that it follows LM: with both pending, "ab" next and room for 3, the item becomes LM, PM,
  // a. The page, line and column counters do not move.
  if (before_lm) {
    if (before_lm_pm) {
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

void text_afcb::write(std::span<const std::byte> item) {
  bool has_lm =
      platform::text_translation_required && std::memchr(item.data(), LM, item.size()) != nullptr;
  if (mode == in_file) raise(runtime::mode_error, "a-textio:1835");
  int fd = platform::fileno(stream);
  // Text buffered earlier must leave before the switch to binary mode, and these bytes before the
  // switch back, or they would go out under the wrong mode.
  if (has_lm) {
    if (std::fflush(stream) == EOF) raise(runtime::device_error, "a-textio:1853");
    platform::set_binary_mode(fd);
  }
  if (std::fwrite(item.data(), 1, item.size(), stream) != item.size())
    raise(runtime::device_error, "a-textio:1860");
  if (has_lm) {
    if (std::fflush(stream) == EOF) raise(runtime::device_error, "a-textio:1869");
    platform::set_text_mode(fd);
  }
}

afcb* text_afcb::afcb_allocate() {
  return new text_afcb;
}

// The current files are cleared first, so they no longer point at this block even if ending its
// last line raises.
void text_afcb::afcb_close() {
  if (current_in == this) current_in = nullptr;
  if (current_out == this) current_out = nullptr;
  if (current_err == this) current_err = nullptr;
  terminate_line(this);
}

// Pairs with the new in afcb_allocate; the static standard blocks must never come here.
void text_afcb::afcb_free() {
  delete this;
}

// Opening and closing.

void create(text_afcb*& file, file_mode mode, std::string_view name, std::string_view form) {
  open_text(file, mode, name, form, true, nullptr);
}

void open(text_afcb*& file, file_mode mode, std::string_view name, std::string_view form) {
  open_text(file, mode, name, form, false, nullptr);
}

void open(text_afcb*& file, file_mode mode, std::FILE* stream, std::string_view form,
          std::string_view name) {
  open_text(file, mode, name, form, false, stream);
}

void close(text_afcb*& file) {
  // base is an afcb*, so this picks the file-level close rather than calling itself.
  on_base_handle(file, [](afcb*& base) { close(base); });
}

void delete_file(text_afcb*& file) {
  on_base_handle(file, [](afcb*& base) { delete_file(base); });
}

void reset(text_afcb*& file, file_mode mode) {
  // A current file may be reset only in its own mode, otherwise current_in could end up on an
  // output file or current_out on an input file.
  if (file && (file == current_in || file == current_out || file == current_err) &&
      file->mode != mode)
    raise(runtime::mode_error, "a-textio:1296");
  // The last line is ended while the stream still stands in its old mode and place; the counters
  // restart only if the reset succeeds.
  terminate_line(file);
  on_base_handle(file, [mode](afcb*& base) { reset(base, mode); });
  restart(file);
}

void reset(text_afcb*& file) {
  terminate_line(file);
  on_base_handle(file, [](afcb*& base) { reset(base); });
  restart(file);
}

// The current and standard files.

text_afcb* current_input() noexcept {
  return current_in;
}
text_afcb* current_output() noexcept {
  return current_out;
}
text_afcb* current_error() noexcept {
  return current_err;
}
text_afcb* standard_input() noexcept {
  return standard_in;
}
text_afcb* standard_output() noexcept {
  return standard_out;
}
text_afcb* standard_error() noexcept {
  return standard_err;
}

// The check precedes the assignment, so a refused file leaves the current one unchanged. The two
// setters below do the same.
void set_input(text_afcb* file) {
  check_read_status(file);
  current_in = file;
}

void set_output(text_afcb* file) {
  check_output(file);
  current_out = file;
}

void set_error(text_afcb* file) {
  check_output(file);
  current_err = file;
}

// The reference leads into the block, not to current_in, so it keeps naming the same file after a
// later set_input.
text_afcb* const& current_input_ref() noexcept {
  return current_in ? current_in->self : no_file;
}
text_afcb* const& current_output_ref() noexcept {
  return current_out ? current_out->self : no_file;
}
text_afcb* const& current_error_ref() noexcept {
  return current_err ? current_err->self : no_file;
}
text_afcb* const& standard_input_ref() noexcept {
  return standard_in;
}
text_afcb* const& standard_output_ref() noexcept {
  return standard_out;
}
text_afcb* const& standard_error_ref() noexcept {
  return standard_err;
}

// Output.

void put(text_afcb* file, char item) {
  put_char(file, item, "a-textio:1052");
}
void put(char item) {
  put_char(current_out, item, "a-textio:1069");
}

void put(text_afcb* file, std::string_view item) {
  check_output(file);
  // Tested after check_output, so even an empty string raises on a closed or input file.
  if (item.empty()) return;
  // Without a line limit the text goes out as one block, and room for all of it is checked
  // beforehand. With a limit, each character must pass the folding test in put_char.
  if (file->line_length == 0) {
    check_room(file->col, item.size());
    write_buf(file, item.data(), item.size());
    file->col += static_cast<count>(item.size());
  } else {
    for (char c : item) put(file, c);
  }
}

void put(std::string_view item) {
  put(current_out, item);
}

void put_line(text_afcb* file, std::string_view item) {
  check_output(file);
  if (file->line_length != 0) {
    put(file, item);
    new_line(file, 1);
    return;
  }
  // The test is >= because set_page_length may put the limit below the current line.
  const bool page_ends = file->page_length != 0 && file->line >= file->page_length;
  // Only the counter that will grow needs room: at a page end the line goes back to 1.
  check_room(page_ends ? file->page : file->line, 1);
  // For 1000 characters, the first 488 go out alone and the last 512 share a block with the
  // terminators.
  if (item.size() > max_block_line) {
    std::size_t head = item.size() - max_block_line;
    write_buf(file, item.data(), head);
    item.remove_prefix(head);
  }
  // The line, LM and possibly PM.
  char buffer[max_block_line + 2];
  std::size_t n = item.size();
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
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
  if (spacing < 1) runtime::rcheck_04("a-textio", 901);
  check_output(file);
  for (positive_count k = 0; k < spacing; ++k) {
    bool page_ends = file->page_length != 0 && file->line >= file->page_length;
    // The LM is counted before a PM resets the line, so both must have room.
    check_room(file->line, 1);
    if (page_ends) check_room(file->page, 1);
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
  check_output(file);
  check_room(file->page, 1);
  // LM ends an open line, or gives an untouched page its one empty line. At column 1 of a later
  // line the last line is already ended, so PM alone is enough.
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

// Moves no counter; callers count after it returns.
void putc(int ch, text_afcb* file) {
  if (platform::fputc_nolock(ch, file->stream) == EOF)
    raise(runtime::device_error, "a-textio:1194");
}

void terminate_line(text_afcb* file) {
  check_file_open(file);
  if (file->mode == in_file) return;
  // An open line is ended in output and append files alike. The second case gives an untouched
  // out_file one empty line.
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
  // Going back means a new line: from column 5 to 3 writes LM and two blanks. As to lies within
  // the line length, the padding never folds.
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
  // Lines are skipped until the counter matches, so a target above the current position is found
  // on a later page, or end_error is raised.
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

// Zero means no limit. A length below the current column takes effect at the next character, which
// starts a new line.
void set_line_length(text_afcb* file, count to) {
  if (to < 0) runtime::rcheck_04("a-textio", 1511);
  check_output(file);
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

// The two lengths exist for output only, so an input file raises mode_error, whereas col, line and
// page accept any open file.
count line_length(text_afcb* file) {
  check_output(file);
  return file->line_length;
}

count line_length() {
  return line_length(current_out);
}

count page_length(text_afcb* file) {
  check_output(file);
  return file->page_length;
}

count page_length() {
  return page_length(current_out);
}

positive_count col(text_afcb* file) {
  check_file_open(file);
  return file->col;
}

// Without a file, col, line and page report on current_out, not on the current input.
positive_count col() {
  return col(current_out);
}

positive_count line(text_afcb* file) {
  check_file_open(file);
  return file->line;
}

positive_count line() {
  return line(current_out);
}

positive_count page(text_afcb* file) {
  check_file_open(file);
  return file->page;
}

positive_count page() {
  return page(current_out);
}

}  // namespace coinfold::text_io
