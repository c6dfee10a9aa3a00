// Call-chain capture.
#pragma once

#include <span>

namespace coinfold::runtime {

// Fills traceback with return points, innermost first, after passing over
// skip_frames frames; points inside [exclude_min, exclude_max) are not
// recorded. Returns the number of entries filled.
int call_chain(std::span<void*> traceback, const void* exclude_min, const void* exclude_max,
               int skip_frames);
int c_call_chain(std::span<void*> traceback);

inline void* pc_for(void* entry) noexcept {
  return entry;
}
inline void* tb_entry_for(void* address) noexcept {
  return address;
}

}  // namespace coinfold::runtime
