#include <coinfold/text_io/internal/field_access.h>

#include <new>

#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/internal/file_services.h>
#include <coinfold/runtime/internal/out_of_memory.h>
#include <coinfold/runtime/io_exceptions.h>
#include <coinfold/text_io/internal/text_io_impl.h>

namespace coinfold::text_io {

namespace host = runtime::host;

host::buffered_chars impl::buffer_for_take(text_afcb* file) {
  const int ch = getc(file);
  if (ch == EOF || host::unget_byte(ch, file->stream) == EOF) return {nullptr, 0};
  return host::buffered_input(file->stream);
}

void impl::field_read_failed(const char* where) {
  raise(runtime::device_error, where);
}

int field_reading::peek() {
  const int ch = host::read_char(file_->stream);
  if (ch == host::read_failed) impl::field_read_failed("a-tigeau:401");
  if (ch == eof_char) return ch;
  if (host::unget_byte(ch, file_->stream) == EOF) impl::field_read_failed("a-tigeau:471");
  return ch;
}

void field_reading::note_more(char c) {
  try {
    more_.push_back(c);
  } catch (const std::bad_alloc&) {
    // The byte is taken: it is given back with the others before the
    // failure, so that the field is read again from its start.
    undo();
    runtime::raise_out_of_memory("out of memory for a field");
  }
}

void field_reading::undo() noexcept {
  // The bytes past the first ones go to the stream's own room for pushed
  // back bytes, which grows as they come.
  for (; taken_ > 0; --taken_) {
    const bool more = taken_ > sizeof first_;
    const char c = more ? more_.back() : first_[taken_ - 1];
    if (host::unget_byte(static_cast<unsigned char>(c), file_->stream) == EOF) break;
    if (more) more_.pop_back();
  }
  file_->page = page_;
  file_->line = line_;
  file_->col = col_;
  if (before_lm_) {
    impl::hold_line_end(file_);
    file_->before_lm_pm = before_lm_pm_;
  } else {
    impl::clear_pending(file_);
  }
}

bool push_back(text_afcb* file, int ch) noexcept {
  return host::unget_byte(ch, file->stream) != EOF;
}

}  // namespace coinfold::text_io
