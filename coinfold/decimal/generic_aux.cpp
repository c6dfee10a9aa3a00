#include <coinfold/decimal/internal/generic_aux.h>

#include <climits>
#include <cstdio>

#include <coinfold/runtime/io_exceptions.h>
#include <coinfold/text_io/file_io.h>
#include <coinfold/text_io/internal/field_access.h>

namespace coinfold::decimal {

namespace {

using text_io::field_reading;
using text_io::text_afcb;

constexpr int eof = text_io::eof_char;

// store_char, inline in the loaders.
inline void store(field_reading& in, int ch, std::span<char> buf, int& ptr) {
  // A character that the column cannot count is taken but not stored: the
  // load fails with the column as it was.
  in.count_column();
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
bool load_run(field_reading& in, std::span<char> buf, int& ptr) {
  int ch = in.take();
  if (!is_digit_of(ch)) {
    in.untake(ch);
    return false;
  }
  bool after_digit = true;
  for (;;) {
    store(in, ch, buf, ptr);
    ch = in.take();
    if (is_digit_of(ch)) {
      after_digit = true;
    } else if (ch == '_' && after_digit) {
      after_digit = false;
    } else {
      in.untake(ch);
      return true;
    }
  }
}

}  // namespace

void check_on_one_line(text_afcb* file, long long length) {
  text_io::check_output(file);
  if (file->line_length == 0) return;
  if (length > file->line_length)
    runtime::raise_exception_always(&runtime::layout_error, "a-tigeau:83");
  if (file->col + length - 1 > file->line_length) text_io::new_line(file, 1);
}

void put_item(text_afcb* file, std::string_view text) {
  const text_io::field_lock lock(file);
  check_on_one_line(file, static_cast<long long>(text.size()));
  text_io::put(file, text);
}

// The stream's characters one at a time, through a reading of their own.
int getc(text_afcb* file) {
  field_reading in(file);
  return in.take();
}

void ungetc(int ch, text_afcb* file) {
  if (ch == eof) return;
  if (!text_io::push_back(file, ch))
    runtime::raise_exception_always(&runtime::device_error, "a-tigeau:471");
}

int nextc(text_afcb* file) {
  field_reading in(file);
  return in.peek();
}

void load_skip(field_reading& in) {
  text_afcb* const file = in.file();
  text_io::check_read_status(file);
  // A line terminator that a look-ahead left pending is passed first, and a
  // page terminator with it, as get passes them.
  in.pass_pending_line_end();
  for (;;) {
    const int ch = in.take("a-textio:778");
    if (ch == eof) runtime::raise_exception_always(&runtime::end_error, "a-textio:409");
    if (ch == text_io::LM) {
      in.count_line();
    } else if (ch == text_io::PM && file->is_regular_file) {
      in.count_page();
    } else if (is_blank(ch)) {
      // At the last column a blank cannot be counted: it is taken, and the
      // skip fails with the column as it was.
      in.count_column();
    } else {
      in.untake(ch);
      return;
    }
  }
}

void load_width(field_reading& in, field width, std::span<char> buf, int& ptr) {
  text_io::check_read_status(in.file());
  if (in.file()->before_lm) runtime::raise_exception_always(&runtime::data_error, "a-tigeau:369");
  for (int i = 0; i < width; ++i) {
    const int ch = in.take();
    if (ch == eof) return;
    if (ch == text_io::LM) {
      in.untake(ch);
      return;
    }
    store(in, ch, buf, ptr);
  }
}

void load(field_reading& in, std::span<char> buf, int& ptr, char c1, char c2, bool& loaded) {
  const int ch = in.take();
  loaded =
      ch != eof && (ch == static_cast<unsigned char>(c1) || ch == static_cast<unsigned char>(c2));
  if (loaded)
    store(in, ch, buf, ptr);
  else
    in.untake(ch);
}

void load(field_reading& in, std::span<char> buf, int& ptr, char c1, bool& loaded) {
  load(in, buf, ptr, c1, c1, loaded);
}

void load(field_reading& in, std::span<char> buf, int& ptr, char c1) {
  bool loaded;
  load(in, buf, ptr, c1, c1, loaded);
}

void load(field_reading& in, std::span<char> buf, int& ptr, char c1, char c2) {
  bool loaded;
  load(in, buf, ptr, c1, c2, loaded);
}

void load_digits(field_reading& in, std::span<char> buf, int& ptr, bool& loaded) {
  loaded = load_run<is_digit>(in, buf, ptr);
}

void load_digits(field_reading& in, std::span<char> buf, int& ptr) {
  load_run<is_digit>(in, buf, ptr);
}

void load_extended_digits(field_reading& in, std::span<char> buf, int& ptr, bool& loaded) {
  loaded = load_run<is_extended_digit>(in, buf, ptr);
}

void load_extended_digits(field_reading& in, std::span<char> buf, int& ptr) {
  load_run<is_extended_digit>(in, buf, ptr);
}

void store_char(field_reading& in, int ch, std::span<char> buf, int& ptr) {
  store(in, ch, buf, ptr);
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
