// Counts the program's allocations through operator new, so that a test or a
// benchmark can show that a path allocates nothing, and makes them fail on
// demand. Link allocation_count.cpp into the program: it replaces the global
// operator new and delete.
#pragma once

namespace coinfold::testing {

long allocation_count() noexcept;

// While it lives, operator new gives the next `allowed` allocations and then
// throws std::bad_alloc for every one, on any thread. Scopes do not nest.
class refused_allocations {
 public:
  explicit refused_allocations(long allowed = 0) noexcept;
  ~refused_allocations();
  refused_allocations(const refused_allocations&) = delete;
  refused_allocations& operator=(const refused_allocations&) = delete;
};

}  // namespace coinfold::testing
