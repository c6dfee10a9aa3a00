#include <coinfold/runtime/version.h>

// The build gives the number, from the one the project declares.
#ifndef COINFOLD_VERSION
#error "COINFOLD_VERSION is not defined"
#endif

namespace coinfold {

std::string_view version() noexcept {
  return COINFOLD_VERSION;
}

}  // namespace coinfold
