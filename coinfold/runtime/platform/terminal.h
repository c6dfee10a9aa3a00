// Keys read one at a time from a terminal, for immediate input.
#pragma once

#include <cstdio>

namespace coinfold::runtime::platform {

bool is_terminal(int fd) noexcept;

enum class key_status : unsigned char { key, none, end, error };
struct key_read {
  key_status status;
  unsigned char code;  // the key's code when status is key
};

// One key from the terminal on fd, without echo and without waiting for the
// end of the line. With wait false it gives none at once when no key is
// waiting. The terminal's settings are put back before it returns.
key_read read_key(int fd, bool wait) noexcept;

// For a C library whose stream does not show what it has read ahead: the
// next character that stream on the terminal fd gives without waiting,
// from what it holds or from what the terminal has ready; none when there
// is no such character. A key 4 is the end of the input, as for read_key.
// For the read the terminal is put in non-blocking mode and back.
key_read read_held(std::FILE* stream, int fd) noexcept;

}  // namespace coinfold::runtime::platform
