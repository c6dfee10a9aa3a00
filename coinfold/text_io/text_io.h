// Text files: page, line and column bookkeeping, the standard and current
// files, text output and text input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include <coinfold/text_io/file_control_block.h>
#include <coinfold/text_io/file_io.h>

namespace coinfold::text_io {

// 0 .. 2 147 483 647; positive_count from 1.
using count = std::int32_t;
using positive_count = std::int32_t;
inline constexpr count count_last = INT32_MAX;
inline constexpr count unbounded = 0;

inline constexpr char LM = '\n';
inline constexpr char PM = '\f';
inline constexpr int eof_char = EOF;

namespace impl {
// The window of a file that has none: empty, and never written.
inline constinit char* no_window = nullptr;
}  // namespace impl

class text_afcb final : public afcb {
 public:
  count page = 1;
  count line = 1;
  count col = 1;
  count line_length = 0;
  count page_length = 0;
  text_afcb* self = nullptr;
  bool before_lm = false;
  bool before_lm_pm = false;
  // The window of the stream's buffer that get of a character takes from
  // in place: the addresses of the stream's own pointers to its next
  // byte read ahead and to the end of those bytes, as getc finds them. As
  // the stream's own, they are right after every other operation on the
  // stream too (a push-back, a seek, a read, another handle on it), and so
  // need no refresh; they change only as the file is opened or reset, and
  // as a line terminator that a look-ahead took is held and passed. A file
  // that is not read, or whose C library does not show its pointers, has
  // the empty window, and so has a file while a line terminator is pending.
  char** window_next = &impl::no_window;
  char** window_end = &impl::no_window;

  constexpr text_afcb() = default;

  std::size_t read(std::span<std::byte> item) override;
  void write(std::span<const std::byte> item) override;
  afcb* afcb_allocate() override;
  void afcb_close() override;
  void afcb_free() override;
  void afcb_flush_in_place(std::int64_t deadline) noexcept override;
};

// A handle: null while the file is not open.
using file_type = text_afcb*;

extern text_afcb* standard_in;
extern text_afcb* standard_out;
extern text_afcb* standard_err;
extern text_afcb* current_in;
extern text_afcb* current_out;
extern text_afcb* current_err;

// Opening. The stream form wraps a stdio stream that the caller opened; the
// file layer never closes the standard streams, but it does close this one.
void create(text_afcb*& file, file_mode mode = out_file, std::string_view name = {},
            std::string_view form = {});
void open(text_afcb*& file, file_mode mode, std::string_view name, std::string_view form = {});
void open(text_afcb*& file, file_mode mode, std::FILE* stream, std::string_view form = {},
          std::string_view name = {});
void close(text_afcb*& file);
void delete_file(text_afcb*& file);
void reset(text_afcb*& file, file_mode mode);
void reset(text_afcb*& file);

// The file-level operations of a text file are those of every file; these
// make a text handle pick them by its own kind.
inline void flush(text_afcb* file) {
  flush(static_cast<afcb*>(file));
}
inline std::string_view name(const text_afcb* file) {
  return name(static_cast<const afcb*>(file));
}
inline std::string_view form(const text_afcb* file) {
  return form(static_cast<const afcb*>(file));
}
inline file_mode mode(const text_afcb* file) {
  return mode(static_cast<const afcb*>(file));
}
inline bool is_open(const text_afcb* file) noexcept {
  return file != nullptr;
}

// The current and standard files.
text_afcb* current_input() noexcept;
text_afcb* current_output() noexcept;
text_afcb* current_error() noexcept;
text_afcb* standard_input() noexcept;
text_afcb* standard_output() noexcept;
text_afcb* standard_error() noexcept;
void set_input(text_afcb* file);
void set_output(text_afcb* file);
void set_error(text_afcb* file);

// References to handle variables: the current file's self field, or the
// standard handle itself. While the current file is closed the reference is
// to a handle that stays null.
text_afcb* const& current_input_ref() noexcept;
text_afcb* const& current_output_ref() noexcept;
text_afcb* const& current_error_ref() noexcept;
text_afcb* const& standard_input_ref() noexcept;
text_afcb* const& standard_output_ref() noexcept;
text_afcb* const& standard_error_ref() noexcept;

// Output. The forms without a file act on current_out.
void put(text_afcb* file, char item);
void put(char item);
void put(text_afcb* file, std::string_view item);
void put(std::string_view item);
void put_line(text_afcb* file, std::string_view item);
void put_line(std::string_view item);
void new_line(text_afcb* file, positive_count spacing = 1);
void new_line(positive_count spacing = 1);
void new_page(text_afcb* file);
void new_page();
void flush();

namespace impl {
// get of a character through the stream's calls, for all that the window
// does not serve.
char get_plain(text_afcb* file);
// get's status_error for a null handle.
[[noreturn]] void get_without_file();
}  // namespace impl

// Input. The forms without a file act on current_in.
//
// An ordinary character in the window is taken in place; anything else (a
// terminator, an empty window, which a pending line terminator leaves, a
// column at its last value) goes the plain way, which also reads the
// stream's buffer full again. A null handle fails first, so that a loop of
// gets tests it once.
inline char get(text_afcb* file) {
  if (!file) [[unlikely]]
    impl::get_without_file();
  char* const next = *file->window_next;
  if (next < *file->window_end) [[likely]] {
    const auto c = static_cast<unsigned char>(*next);
    count col;
    // Most characters lie above both terminators, and one test passes them.
    const bool ordinary = c > PM || (c != LM && c != PM);
    if (ordinary && !__builtin_add_overflow(file->col, 1, &col)) [[likely]] {
      *file->window_next = next + 1;
      file->col = col;
      return static_cast<char>(c);
    }
  }
  return impl::get_plain(file);
}
char get();
// Fills item whole; a pending page terminator is not counted.
void get(text_afcb* file, std::span<char> item);
void get(std::span<char> item);
// Reads the rest of the line into item and returns the number of characters
// stored. A line that ends exactly where item fills is ended as well: the
// file then stands at the start of the next line.
std::size_t get_line(text_afcb* file, std::span<char> item);
std::size_t get_line(std::span<char> item);
// The rest of the line, however long.
std::string get_line(text_afcb* file);
std::string get_line();
// The same into a string that the caller keeps: into becomes the line, in
// the room it already has when the line fits. After a failure into is empty.
void get_line(text_afcb* file, std::string& into);
void get_line(std::string& into);
// One character as it comes, terminators included, with no counter change.
// On a terminal: one key, without echo and without waiting for the end of
// the line. The second form does not wait: available is false, and the
// result NUL, when no key is waiting.
char get_immediate(text_afcb* file);
char get_immediate();
char get_immediate(text_afcb* file, bool& available);
char get_immediate(bool& available);
// The next character without taking it; NUL and end_of_line true in front
// of a line terminator or the end of the file.
char look_ahead(text_afcb* file, bool& end_of_line);
char look_ahead(bool& end_of_line);
bool end_of_line(text_afcb* file);
bool end_of_line();
bool end_of_page(text_afcb* file);
bool end_of_page();
bool end_of_file(text_afcb* file);
bool end_of_file();
void skip_line(text_afcb* file, positive_count spacing = 1);
void skip_line(positive_count spacing = 1);
void skip_page(text_afcb* file);
void skip_page();

// The stream's characters as codes 0 .. 255 or eof_char, with no check and
// no bookkeeping. getc and nextc raise device_error on a read error; nextc
// peeks with one push-back; ungetc does nothing for eof_char.
int getc(text_afcb* file);
int nextc(text_afcb* file);
void ungetc(int ch, text_afcb* file);

// One byte to the stream, with no check and no bookkeeping.
void putc(int ch, text_afcb* file);
// Ends an unterminated last line, and gives an empty out_file one line.
void terminate_line(text_afcb* file);

// Layout.
void set_col(text_afcb* file, positive_count to);
void set_col(positive_count to);
void set_line(text_afcb* file, positive_count to);
void set_line(positive_count to);
void set_line_length(text_afcb* file, count to);
void set_line_length(count to);
void set_page_length(text_afcb* file, count to);
void set_page_length(count to);
count line_length(text_afcb* file);
count line_length();
count page_length(text_afcb* file);
count page_length();
positive_count col(text_afcb* file);
positive_count col();
positive_count line(text_afcb* file);
positive_count line();
positive_count page(text_afcb* file);
positive_count page();

}  // namespace coinfold::text_io
