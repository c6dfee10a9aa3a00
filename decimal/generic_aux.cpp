/*
 * Keeps a field whole on a bounded line: put_item has the line ended, if need be, before the text
 * is written.
 */
#include <coinfold/decimal/generic_aux.h>

#include <coinfold/runtime/io_exceptions.h>

namespace coinfold::decimal {

void check_on_one_line(text_io::text_afcb* file, long long length) {
  if (!file) runtime::raise_exception_always(&runtime::status_error, "s-fileio:187");
  if (file->mode == text_io::in_file)
    runtime::raise_exception_always(&runtime::mode_error, "s-fileio:189");
  if (file->line_length == 0) return;
  if (length > file->line_length)
    runtime::raise_exception_always(&runtime::layout_error, "a-tigeau:83");
  // With line_length 80 and length 10, column 71 still fits (71 + 10 - 1 = 80) and column 72
  // breaks.
  if (file->col + length - 1 > file->line_length) text_io::new_line(file, 1);
}

void put_item(text_io::text_afcb* file, std::string_view text) {
  check_on_one_line(file, static_cast<long long>(text.size()));
  text_io::put(file, text);
}

}  // namespace coinfold::decimal
