/*
 * Replaces the global operator new and delete with malloc and free, counting each request, refused
 * ones included, and charging it to an optional shared budget.
 */
#include "tests/support/allocation_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> allocations{0};
// The allocations still given; negative: no limit.
std::atomic<long> budget{-1};

void* allocate(std::size_t n) {
  ++allocations;
  // A failed exchange reloads b, so another thread's change is tested against zero again and the
  // budget cannot drop from 0 to -1, which would mean no limit.
  for (long b = budget; b >= 0;) {
    if (b == 0) throw std::bad_alloc();
    if (budget.compare_exchange_weak(b, b - 1)) break;
  }
  // malloc(0) may return null, which would look like exhaustion.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

long coinfold::testing::allocation_count() noexcept {
  return allocations;
}

coinfold::testing::refused_allocations::refused_allocations(long allowed) noexcept {
  budget = allowed;
}

coinfold::testing::refused_allocations::~refused_allocations() {
  budget = -1;
}

void* operator new(std::size_t n) {
  return allocate(n);
}
void* operator new[](std::size_t n) {
  return allocate(n);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
