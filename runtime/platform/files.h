// File-system services of the host, for the file layer.
#pragma once

#include <climits>
#include <cstdio>

namespace coinfold::runtime::platform {

// POSIX streams do not translate line ends.
inline constexpr bool text_translation_required = false;
inline constexpr int constant_eof = EOF;
inline constexpr int iofbf = _IOFBF;
inline constexpr int iolbf = _IOLBF;
inline constexpr int ionbf = _IONBF;
inline constexpr int max_path_len = PATH_MAX;

bool is_regular_file(int fd) noexcept;
void set_binary_mode(int fd) noexcept;
void set_text_mode(int fd) noexcept;

}  // namespace coinfold::runtime::platform