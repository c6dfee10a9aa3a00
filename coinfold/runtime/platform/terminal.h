// Keys read one at a time from a terminal, for immediate input.
#pragma once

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

}  // namespace coinfold::runtime::platform
