// Operations common to every kind of file: the chain of open files, opening
// and closing, block transfer, buffering and the temporary files.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include <coinfold/text_io/file_control_block.h>

namespace coinfold::text_io {

// Head of the chain of open files; the newest is first.
extern afcb* open_files;

// A temporary file to be removed at shutdown, by its full name.
struct temp_file_record {
  temp_file_record* next = nullptr;
  std::string name;
};
// Temporary files still to be removed at shutdown; the newest is first.
extern temp_file_record* temp_files;

// Opens (creat false) or creates the external file name and stores a new
// block of dummy's kind in file, which must be null. With a stream given,
// the block carries that stream and name is only recorded.
void open(afcb*& file, afcb& dummy, file_mode mode, std::string_view name, std::string_view form,
          char access_method, bool creat, bool text, std::FILE* stream = nullptr);
void close(afcb*& file);
// Closes the file and removes the external file.
void delete_file(afcb*& file);
void reset(afcb*& file, file_mode mode);
void reset(afcb*& file);

void flush(afcb* file);

std::string_view name(const afcb* file);
std::string_view form(const afcb* file);
file_mode mode(const afcb* file);
inline bool is_open(const afcb* file) noexcept {
  return file != nullptr;
}

// A bare nullptr is no file of any kind: these take it before the overloads
// for each kind of file could make the call ambiguous, and fail as for a
// file that is not open.
inline void flush(std::nullptr_t) {
  flush(static_cast<afcb*>(nullptr));
}
inline std::string_view name(std::nullptr_t) {
  return name(static_cast<const afcb*>(nullptr));
}
inline std::string_view form(std::nullptr_t) {
  return form(static_cast<const afcb*>(nullptr));
}
inline file_mode mode(std::nullptr_t) {
  return mode(static_cast<const afcb*>(nullptr));
}
inline constexpr bool is_open(std::nullptr_t) noexcept {
  return false;
}

void check_file_open(const afcb* file);
void check_read_status(const afcb* file);
void check_write_status(const afcb* file);

void chain_file(afcb* file) noexcept;
void append_set(afcb* file);

void make_unbuffered(afcb* file);
void make_line_buffered(afcb* file, std::size_t buffer_size);
void make_buffered(afcb* file, std::size_t buffer_size);

// Exactly size bytes, or a failure.
void write_buf(afcb* file, const void* buffer, std::size_t size);
void read_buf(afcb* file, void* buffer, std::size_t size);
// Up to size bytes; count gets the number read.
void read_buf(afcb* file, void* buffer, std::size_t size, std::size_t& count);

// The fopen mode: at most three letters and a NUL.
void fopen_mode(file_mode mode, bool text, bool creat, char access_method,
                char (&fopstr)[4]) noexcept;

// Locates the value of keyword in a lower-case form string: start is the
// index of its first character and stop the index just past its last.
// Both are 0 when the keyword is absent.
struct form_span {
  std::size_t start = 0;
  std::size_t stop = 0;
};
form_span form_parameter(std::string_view form, std::string_view keyword) noexcept;
bool form_boolean(std::string_view form, std::string_view keyword, bool default_value);
int form_integer(std::string_view form, std::string_view keyword, int default_value);

}  // namespace coinfold::text_io
