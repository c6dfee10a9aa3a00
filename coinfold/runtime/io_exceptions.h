// The failures of the file layer. Their full names are rooted at "RUNTIME".
#pragma once

#include <coinfold/runtime/failure.h>

namespace coinfold::runtime {

extern exception_data status_error;
extern exception_data mode_error;
extern exception_data name_error;
extern exception_data use_error;
extern exception_data device_error;
extern exception_data end_error;
extern exception_data data_error;
extern exception_data layout_error;

// Registers the eight identities, in declaration order.
void initialize_io_exceptions() noexcept;

}  // namespace coinfold::runtime
