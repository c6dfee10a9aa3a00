// Counts the program's allocations through operator new, so that a test or a
// benchmark can show that a path allocates nothing. Link allocation_count.cpp
// into the program: it replaces the global operator new and delete.
#pragma once

namespace coinfold::testing {

long allocation_count() noexcept;

}  // namespace coinfold::testing
