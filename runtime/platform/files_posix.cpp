/*
 * Asks fstat for the file type, so a descriptor that fstat rejects counts as not regular.
 */
#include <sys/stat.h>

#include "runtime/platform/files.h"

namespace coinfold::runtime::platform {

bool is_regular_file(int fd) noexcept {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

void set_binary_mode(int) noexcept {}
void set_text_mode(int) noexcept {}

}  // namespace coinfold::runtime::platform
