// The control block that every open file has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

namespace coinfold::text_io {

enum class file_mode : std::uint8_t { in_file = 0, inout_file = 1, out_file = 2, append_file = 3 };
using enum file_mode;

enum class shared_status_type : std::uint8_t { yes = 0, no = 1, none = 2 };

// A stream of bytes. read returns the number of bytes it filled.
class stream_base {
 public:
  virtual std::size_t read(std::span<std::byte> item) = 0;
  virtual void write(std::span<const std::byte> item) = 0;

 protected:
  constexpr stream_base() = default;
  ~stream_base() = default;
};

// The stored strings name and form end in one NUL, which their length
// counts. The blocks of the standard files point at static strings.
class afcb : public stream_base {
 public:
  std::FILE* stream = nullptr;
  const char* name = nullptr;
  std::size_t name_length = 0;
  const char* form = nullptr;
  std::size_t form_length = 0;
  file_mode mode = in_file;
  bool is_regular_file = false;
  bool is_temporary_file = false;
  bool is_system_file = false;
  bool is_text_file = false;
  shared_status_type shared_status = shared_status_type::yes;
  char access_method = '\0';
  afcb* next = nullptr;
  afcb* prev = nullptr;
  // The stream's buffer when the file layer gave it one, freed after the
  // stream is closed.
  char* stream_buffer = nullptr;

  // A new heap block of the same concrete kind, with default fields.
  virtual afcb* afcb_allocate() = 0;
  // The concrete kind's work at close, before the stream is released.
  virtual void afcb_close() = 0;
  virtual void afcb_free() = 0;
  // For the end of a process in place (runtime/shutdown.h): the stream of
  // a file open for output is flushed, a line left unfinished first ended,
  // under the stream's lock taken no later than the deadline; nothing is
  // closed, allocated or freed. A stream whose lock cannot be had by then
  // is left as it is.
  virtual void afcb_flush_in_place(std::int64_t deadline) noexcept = 0;

 protected:
  constexpr afcb() = default;
  ~afcb() = default;
};

// A heap copy of s followed by one NUL; its length is s.size() + 1.
const char* new_stored_string(std::string_view s);
void free_stored_string(const char* s) noexcept;

}  // namespace coinfold::text_io
