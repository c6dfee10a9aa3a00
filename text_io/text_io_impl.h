// Pieces that the text layer's sources share and that users never call.
#pragma once

#include <cstddef>

#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/platform/files.h>
#include <coinfold/text_io/text_io.h>

namespace coinfold::text_io::impl {

// Held by an operation on a standard file from its start to its end, so that
// the operation reaches the stream whole and the file's counters change in
// one step for every other thread; it takes the stream's own lock, which
// nests. Any other file is used by one thread at a time and takes nothing.
class standard_file_lock {
 public:
  explicit standard_file_lock(const text_afcb* file) noexcept
      : stream_(file && file->is_system_file ? file->stream : nullptr) {
    if (stream_) [[unlikely]]
      runtime::platform::lock_stream(stream_);
  }
  ~standard_file_lock() {
    if (stream_) [[unlikely]]
      runtime::platform::unlock_stream(stream_);
  }
  standard_file_lock(const standard_file_lock&) = delete;
  standard_file_lock& operator=(const standard_file_lock&) = delete;

 private:
  std::FILE* stream_;
};

[[noreturn]] void raise(runtime::exception_data& id, const char* message);
// status_error for a null handle, mode_error for an input file.
void check_output(const text_afcb* file);
// layout_error when a counter cannot grow by growth.
void check_room(count counter, std::size_t growth);

// The input branches of set_col and of set_line.
void set_input_col(text_afcb* file, positive_count to);
void skip_input_line(text_afcb* file);

}  // namespace coinfold::text_io::impl
