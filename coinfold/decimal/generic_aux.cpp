#include <coinfold/decimal/internal/generic_aux.h>

#include <climits>
#include <cstdio>

#include <coinfold/runtime/internal/file_services.h>
#include <coinfold/runtime/io_exceptions.h>
#include <coinfold/text_io/file_io.h>
#include <coinfold/text_io/internal/text_io_impl.h>
#include <coinfold/text_io/internal/text_io_take.h>

namespace coinfold::decimal {

namespace {

using text_io::text_afcb;

constexpr int eof = text_io::eof_char;

// getc and ungetc, inline in the loaders. A failed read is reported once
// and an interrupted one made again (host::read_char).
inline int read_char(text_afcb* file) {
  const int ch = runtime::host::read_char(file->stream);
  if (ch == runtime::host::read_failed) [[unlikely]]
    runtime::raise_exception_always(&runtime::device_error, "a-tigeau:101");
  return ch;
}

inline void push_back(int ch, text_afcb* file) {
  if (ch != eof && runtime::host::unget_byte(ch, file->stream) == EOF)
    runtime::raise_exception_always(&runtime::device_error, "a-tigeau:471");
}

// store_char, inline in the loaders.
inline void store(text_afcb* file, int ch, std::span<char> buf, int& ptr) {
  // A character that the column cannot count is taken but not stored: the
  // load fails with the column as it was.
  text_io::impl::count_column(file);
  // A full buffer keeps what it holds: the field is marked as too long
  // instead of having its last character overwritten, which would give a
  // different number.
  const auto size = static_cast<int>(buf.size());
  if (ptr + 1 < size) {
    buf[static_cast<std::size_t>(++ptr)] = static_cast<char>(ch);
  } else {
    ptr = size;
  }
}

// One run of digits (is_digit_of tells which) with single underscores, each
// directly after a digit.
template <bool (*is_digit_of)(int)>
bool load_run(text_afcb* file, std::span<char> buf, int& ptr) {
  int ch = read_char(file);
  if (!is_digit_of(ch)) {
    push_back(ch, file);
    return false;
  }
  bool after_digit = true;
  for (;;) {
    store(file, ch, buf, ptr);
    ch = read_char(file);
    if (is_digit_of(ch)) {
      after_digit = true;
    } else if (ch == '_' && after_digit) {
      after_digit = false;
    } else {
      push_back(ch, file);
      return true;
    }
  }
}

}  // namespace

void check_on_one_line(text_afcb* file, long long length) {
  text_io::impl::check_output(file);
  if (file->line_length == 0) return;
  if (length > file->line_length)
    runtime::raise_exception_always(&runtime::layout_error, "a-tigeau:83");
  if (file->col + length - 1 > file->line_length) text_io::new_line(file, 1);
}

void put_item(text_afcb* file, std::string_view text) {
  if (text_io::impl::lock_wanted(file)) [[unlikely]]
    return text_io::impl::locked(put_item, file, text);
  check_on_one_line(file, static_cast<long long>(text.size()));
  text_io::put(file, text);
}

int getc(text_afcb* file) {
  return read_char(file);
}

void ungetc(int ch, text_afcb* file) {
  push_back(ch, file);
}

int nextc(text_afcb* file) {
  const int ch = runtime::host::read_char(file->stream);
  if (ch == runtime::host::read_failed)
    runtime::raise_exception_always(&runtime::device_error, "a-tigeau:401");
  if (ch == eof) return eof;
  push_back(ch, file);
  return ch;
}

void load_skip(text_afcb* file) {
  text_io::check_read_status(file);
  char ch;
  do {
    // At the last column get could not count the character that ends the
    // skip, which is not passed anyway: it is looked at in place. Blanks
    // and terminators there go to get, which counts them or fails.
    if (file->col == text_io::count_last && !file->before_lm) [[unlikely]] {
      const int next = decimal::nextc(file);
      if (next != eof && !is_blank(next) && next != text_io::LM &&
          !(next == text_io::PM && file->is_regular_file))
        return;
    }
    ch = text_io::get(file);
  } while (is_blank(ch));
  if (!text_io::give_back(file, ch))
    runtime::raise_exception_always(&runtime::device_error, "a-tigeau:471");
}

void load_width(text_afcb* file, field width, std::span<char> buf, int& ptr) {
  text_io::check_read_status(file);
  if (file->before_lm) runtime::raise_exception_always(&runtime::data_error, "a-tigeau:369");
  for (int i = 0; i < width; ++i) {
    const int ch = read_char(file);
    if (ch == eof) return;
    if (ch == text_io::LM) {
      push_back(ch, file);
      return;
    }
    store(file, ch, buf, ptr);
  }
}

void load(text_afcb* file, std::span<char> buf, int& ptr, char c1, char c2, bool& loaded) {
  const int ch = read_char(file);
  loaded =
      ch != eof && (ch == static_cast<unsigned char>(c1) || ch == static_cast<unsigned char>(c2));
  if (loaded)
    store(file, ch, buf, ptr);
  else
    push_back(ch, file);
}

void load(text_afcb* file, std::span<char> buf, int& ptr, char c1, bool& loaded) {
  load(file, buf, ptr, c1, c1, loaded);
}

void load(text_afcb* file, std::span<char> buf, int& ptr, char c1) {
  bool loaded;
  load(file, buf, ptr, c1, c1, loaded);
}

void load(text_afcb* file, std::span<char> buf, int& ptr, char c1, char c2) {
  bool loaded;
  load(file, buf, ptr, c1, c2, loaded);
}

void load_digits(text_afcb* file, std::span<char> buf, int& ptr, bool& loaded) {
  loaded = load_run<is_digit>(file, buf, ptr);
}

void load_digits(text_afcb* file, std::span<char> buf, int& ptr) {
  load_run<is_digit>(file, buf, ptr);
}

void load_extended_digits(text_afcb* file, std::span<char> buf, int& ptr, bool& loaded) {
  loaded = load_run<is_extended_digit>(file, buf, ptr);
}

void load_extended_digits(text_afcb* file, std::span<char> buf, int& ptr) {
  load_run<is_extended_digit>(file, buf, ptr);
}

void store_char(text_afcb* file, int ch, std::span<char> buf, int& ptr) {
  store(file, ch, buf, ptr);
}

void check_end_of_field(std::span<const char> buf, int stop, int ptr, int width) {
  if (ptr > stop) return;
  if (width == 0) runtime::raise_exception_always(&runtime::data_error, "a-tigeau:59");
  for (int i = ptr; i <= stop; ++i) {
    if (!is_blank(static_cast<unsigned char>(buf[static_cast<std::size_t>(i)])))
      runtime::raise_exception_always(&runtime::data_error, "a-tigeau:64");
  }
}

}  // namespace coinfold::decimal
