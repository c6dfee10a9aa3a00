/*
 * Makes the stream's buffered characters available by reading one and pushing it back, and undoes
 * a single get by restoring its character and column.
 */
#include <coinfold/text_io/internal/text_io_take.h>

#include <coinfold/runtime/internal/file_services.h>
#include <coinfold/text_io/internal/text_io_impl.h>

namespace coinfold::text_io {

namespace host = runtime::host;

host::buffered_chars impl::buffer_for_take(text_afcb* file) {
  const int ch = getc(file);
  // End of file and a refused push-back both give an empty result.
  if (ch == EOF || host::unget_byte(ch, file->stream) == EOF) return {nullptr, 0};
  return host::buffered_input(file->stream);
}

bool give_back(text_afcb* file, char ch) {
  if (host::unget_byte(static_cast<unsigned char>(ch), file->stream) == EOF) return false;
  --file->col;
  return true;
}

}  // namespace coinfold::text_io
