// The version of the library, as its packages give it.
#pragma once

#include <string_view>

namespace coinfold {

// The version of the library linked in, major.minor.patch ("0.1.0").
std::string_view version() noexcept;

}  // namespace coinfold
