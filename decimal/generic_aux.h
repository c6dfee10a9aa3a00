// Fields on text files: a field is never split across two lines.
#pragma once

#include <string_view>

#include <coinfold/text_io/text_io.h>

namespace coinfold::decimal {

// Checks that file is open for output and, on a file with a bounded line,
// ends the line first when a field of length characters would pass its end.
void check_on_one_line(text_io::text_afcb* file, long long length);

// Writes text as one field at the current column.
void put_item(text_io::text_afcb* file, std::string_view text);

}  // namespace coinfold::decimal
