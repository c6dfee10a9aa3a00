#include <coinfold/text_io/text_io.h>

#include <coinfold/runtime/internal/file_services.h>
#include <coinfold/runtime/io_exceptions.h>

#include <coinfold/text_io/internal/text_io_impl.h>

namespace coinfold::text_io {

namespace host = runtime::host;

using impl::raise;

namespace {

struct immediate_messages {
  const char* device;
  const char* end;
};

// The key code that ends the input of a terminal read key by key.
constexpr unsigned char end_of_input_key = 4;

// One character now, counters untouched. A terminal gives its next key
// unless the stream already holds characters, which come first. A line
// terminator that a look-ahead took comes first of all; a page terminator
// taken after it stays in the file, for the next read.
char immediate(text_afcb* file, bool wait, bool& available, immediate_messages messages) {
  check_read_status(file);
  available = true;
  if (file->before_lm) {
    if (file->before_lm_pm) impl::put_back_pending_pm(file);
    impl::clear_pending(file);
    return LM;
  }
  const int fd = host::fileno(file->stream);
  if (host::buffered_input(file->stream).size == 0 && host::is_terminal(fd)) {
    // Where the stream does not show what it holds, it is asked first,
    // without waiting.
    host::key_read k{host::key_status::none, 0};
    if constexpr (!host::shows_read_ahead) k = host::read_held(file->stream, fd);
    if (k.status == host::key_status::none) k = host::read_key(fd, wait);
    switch (k.status) {
      case host::key_status::key:
        if (k.code == end_of_input_key) raise(runtime::end_error, messages.end);
        return static_cast<char>(k.code);
      case host::key_status::none:
        available = false;
        return '\0';
      case host::key_status::end:
        raise(runtime::end_error, messages.end);
      case host::key_status::error:
        break;
    }
    raise(runtime::device_error, messages.device);
  }
  const int ch = host::read_char(file->stream);
  if (ch == host::read_failed) raise(runtime::device_error, messages.device);
  if (ch == EOF) raise(runtime::end_error, messages.end);
  return static_cast<char>(ch);
}

}  // namespace

char get_immediate(text_afcb* file) {
  bool available;
  return immediate(file, true, available, {"a-textio:516", "a-textio:518"});
}

char get_immediate() {
  return get_immediate(current_in);
}

char get_immediate(text_afcb* file, bool& available) {
  return immediate(file, false, available, {"a-textio:567", "a-textio:570"});
}

char get_immediate(bool& available) {
  return get_immediate(current_in, available);
}

}  // namespace coinfold::text_io
