#include <coinfold/runtime/internal/system_lock.h>

namespace coinfold::runtime {

constinit thread_local held_lock* detail::innermost_held = nullptr;

// The barrier keeps every access of the code under the lock, which may
// fault, after the link, however far the optimiser sees (link-time
// optimisation inlines this).
void held_lock::hold() noexcept {
  outer_ = detail::innermost_held;
  detail::innermost_held = this;
  linked_ = true;
  asm volatile("" ::: "memory");
}

}  // namespace coinfold::runtime
