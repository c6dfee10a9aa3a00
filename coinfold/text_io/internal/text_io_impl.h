// Pieces that the text layer's sources share and that users never call.
#pragma once

#include <cstddef>
#include <cstdint>

#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/internal/file_services.h>
#include <coinfold/runtime/internal/system_lock.h>
#include <coinfold/text_io/text_io.h>

namespace coinfold::text_io::impl {

// The standard file whose lock the calling thread holds for an operation.
extern constinit thread_local const text_afcb* locked_standard_file;

// Holds a standard file's stream lock, which nests, while it lives. Any
// other file is used by one thread at a time and takes nothing. The lock is
// on the thread's chain of held locks (runtime/internal/system_lock.h), so that a
// fault that passes over this frame to a handler gives it back; so it does
// with the operation's claim on the file (locked_standard_file) when the
// lock was taken for one.
class standard_file_lock : runtime::held_lock {
 public:
  explicit standard_file_lock(const text_afcb* file, bool for_operation = false) noexcept
      : held_lock(release), stream_(file && file->is_system_file ? file->stream : nullptr) {
    if (stream_) [[unlikely]] {
      runtime::host::lock_stream(stream_);
      outer_ = locked_standard_file;
      claims_ = for_operation;
      if (claims_) locked_standard_file = file;
      hold();
    }
  }
  ~standard_file_lock() { let_go(); }
  standard_file_lock(const standard_file_lock&) = delete;
  standard_file_lock& operator=(const standard_file_lock&) = delete;

 private:
  static void release(held_lock& h) noexcept {
    const auto& l = static_cast<const standard_file_lock&>(h);
    if (l.claims_) locked_standard_file = l.outer_;
    runtime::host::unlock_stream(l.stream_);
  }

  std::FILE* stream_;
  const text_afcb* outer_ = nullptr;
  bool claims_ = false;
};

// An output operation on a standard file runs whole under the file's lock,
// so that it reaches the stream whole and the file's counters change in one
// step for every other thread. Its first line is
//   if (impl::lock_wanted(file)) return impl::locked(operation, file, args...);
// which runs the operation again with the lock held; the operations it
// calls, and the operation itself, then find the lock theirs. Other files
// pay one test, and their path keeps its shape.
inline bool lock_wanted(const text_afcb* file) noexcept {
  return file && file->is_system_file && locked_standard_file != file;
}

template <class... Args>
[[gnu::noinline, gnu::cold]] void locked(void (*operation)(text_afcb*, Args...), text_afcb* file,
                                         Args... args) {
  const standard_file_lock lock(file, true);
  operation(file, args...);
}

// The initialisation of each unit of the library, which its one registration
// (file_control_block.cpp) runs at start-up in this order: the chain of
// control blocks, the clean-up of the temporary files, the standard files.
void initialize_file_control_block_unit();
void initialize_file_io_unit();
void initialize_text_io_unit();

[[noreturn]] void raise(runtime::exception_data& id, const char* message);
// status_error for a null handle, mode_error for an input file.
void check_output(const text_afcb* file);
// layout_error when a counter cannot grow by growth.
void check_room(count counter, std::size_t growth);

// Input's steps of the counters. A counter that stands at count_last does
// not move: the step fails with layout_error, after the read of what it
// could not count, and leaves every counter as it was.
inline void count_column(text_afcb* file) {
  if (file->col == count_last) [[unlikely]]
    check_room(file->col, 1);
  ++file->col;
}
inline void count_line(text_afcb* file) {
  if (file->line == count_last) [[unlikely]]
    check_room(file->line, 1);
  ++file->line;
  file->col = 1;
}
// The page step sets the line only; whoever also starts the column says so.
inline void count_page(text_afcb* file) {
  if (file->page == count_last) [[unlikely]]
    check_room(file->page, 1);
  ++file->page;
  file->line = 1;
}

// An output run laid out in the stream's buffer itself: open_output_run gives
// the room for a run of at most bound characters, or none (begin == end)
// when the run must take the checked way, since the file is not one that
// writes with no check (open, not an input file, unbounded lines, no other
// thread sharing it), its column has no room for bound more characters, or
// the buffer has no room for them. commit_output_run then stores the first n
// characters of the room, as n calls of putc would, and counts them in the
// column. Only the text layer moves the counters.
struct output_run {
  char* begin;
  char* end;
};
[[gnu::always_inline]] inline output_run open_output_run(const text_afcb* file,
                                                         std::int64_t bound) noexcept {
  if (file && file->mode != in_file && file->line_length == 0 && !lock_wanted(file) &&
      bound <= count_last - file->col) [[likely]] {
    const runtime::host::output_window window = runtime::host::buffered_output(file->stream);
    if (bound <= window.end - window.begin) [[likely]]
      return {window.begin, window.end};
  }
  return {nullptr, nullptr};
}
[[gnu::always_inline]] inline void commit_output_run(text_afcb* file, std::size_t n) noexcept {
  runtime::host::commit_buffered_output(file->stream, n);
  file->col += static_cast<count>(n);
}

// Points the file's window at its stream's read pointers, or at the empty
// window; after every open and reset.
void attach_window(text_afcb* file) noexcept;

// A line terminator taken into the flags by a look-ahead: while it is
// pending the end of the file's window is the empty window's, so that get's
// one test of the window sends it the plain way, which passes the
// terminator first. The window's next pointer stays, and tells whether the
// file shows a window at all.
inline void hold_line_end(text_afcb* file) noexcept {
  file->before_lm = true;
  file->window_end = &no_window;
}
// The pending terminators passed or given back: both flags clear, and a
// file with a window shows the end of its stream's buffer again.
inline void clear_pending(text_afcb* file) noexcept {
  file->before_lm = false;
  file->before_lm_pm = false;
  if (file->window_next != &no_window)
    file->window_end = runtime::host::stream_read_pointers(file->stream).end;
}

// The input branches of set_col and of set_line.
void set_input_col(text_afcb* file, positive_count to);
void skip_input_line(text_afcb* file);
// Gives the page terminator that end_of_file took into before_lm_pm back to
// the file and clears the flag; before_lm is the caller's.
void put_back_pending_pm(text_afcb* file);

}  // namespace coinfold::text_io::impl
