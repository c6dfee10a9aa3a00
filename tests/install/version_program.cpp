// Writes the version of the library it links.
#include <cstdio>

#include <coinfold/runtime/version.h>

int main() {
  const std::string_view v = coinfold::version();
  std::printf("%.*s\n", static_cast<int>(v.size()), v.data());
}
