// Pieces that the text layer's sources share and that users never call.
#pragma once

#include <cstddef>

#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/file_services.h>
#include <coinfold/text_io/text_io.h>

namespace coinfold::text_io::impl {

[[noreturn]] void raise(runtime::exception_data& id, const char* message);
// status_error for a null handle, mode_error for an input file.
void check_output(const text_afcb* file);
// layout_error when a counter cannot grow by growth.
void check_room(count counter, std::size_t growth);

// The input branches of set_col and of set_line.
void set_input_col(text_afcb* file, positive_count to);
void skip_input_line(text_afcb* file);

}  // namespace coinfold::text_io::impl
