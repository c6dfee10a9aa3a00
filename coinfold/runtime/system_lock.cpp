#include <coinfold/runtime/internal/system_lock.h>

namespace coinfold::runtime {

constinit thread_local held_lock* detail::innermost_held = nullptr;

void held_lock::hold() noexcept {
  outer_ = detail::innermost_held;
  detail::innermost_held = this;
  linked_ = true;
}

}  // namespace coinfold::runtime
