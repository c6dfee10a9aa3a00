/*
 * Defines the eight identities of the file layer's failures and enters them in the exception
 * table. Each is built from its name literal alone, and initialize_io_exceptions then registers
 * their addresses.
 */
#include <coinfold/runtime/io_exceptions.h>

#include <coinfold/runtime/internal/exception_table.h>

namespace coinfold::runtime {

namespace {

constexpr exception_data io_identity(const char* full_name, std::uint32_t length) {
  return {false, 'A', length, full_name, nullptr, 0, nullptr};
}

// N counts the literal's closing NUL, so the recorded length does too: END_ERROR's full name has
// 31 characters and gets 32. The identity keeps the pointer, so the name must outlive it, as a
// literal does.
template <std::size_t N>
constexpr exception_data io_identity(const char (&full_name)[N]) {
  return io_identity(full_name, N);
}

}  // namespace

exception_data status_error = io_identity("RUNTIME.IO_EXCEPTIONS.STATUS_ERROR");
exception_data mode_error = io_identity("RUNTIME.IO_EXCEPTIONS.MODE_ERROR");
exception_data name_error = io_identity("RUNTIME.IO_EXCEPTIONS.NAME_ERROR");
exception_data use_error = io_identity("RUNTIME.IO_EXCEPTIONS.USE_ERROR");
exception_data device_error = io_identity("RUNTIME.IO_EXCEPTIONS.DEVICE_ERROR");
exception_data end_error = io_identity("RUNTIME.IO_EXCEPTIONS.END_ERROR");
exception_data data_error = io_identity("RUNTIME.IO_EXCEPTIONS.DATA_ERROR");
exception_data layout_error = io_identity("RUNTIME.IO_EXCEPTIONS.LAYOUT_ERROR");

void initialize_io_exceptions() noexcept {
  // The table is given the addresses of the global objects themselves, in the order the header
  // promises.
  for (exception_id e : {&status_error, &mode_error, &name_error, &use_error, &device_error,
                         &end_error, &data_error, &layout_error})
    register_exception(e);
}

}  // namespace coinfold::runtime
