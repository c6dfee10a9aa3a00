/* The floor of a whole program: a C process that makes no addition and no stdio call, and
   writes the same 32 bytes as coinfold with one write. What every program pays to be started,
   loaded with the C library and ended. */
#include <unistd.h>

int main(void) {
  static const char lines[] = "      3000.0000\n      3000.0000\n";
  return write(1, lines, sizeof lines - 1) != (ssize_t)(sizeof lines - 1);
}
