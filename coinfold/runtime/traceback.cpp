#include <coinfold/runtime/internal/traceback.h>

#include <unwind.h>

#include <cstdint>

namespace coinfold::runtime {

namespace {

struct walk {
  std::span<void*> traceback;
  const char* exclude_min;
  const char* exclude_max;
  int skip;
  int filled;
};

_Unwind_Reason_Code visit(_Unwind_Context* context, void* arg) {
  auto& w = *static_cast<walk*>(arg);
  int before_insn = 0;
  auto ip = static_cast<std::uintptr_t>(_Unwind_GetIPInfo(context, &before_insn));
  if (ip == 0) return _URC_END_OF_STACK;
  if (w.skip > 0) {
    --w.skip;
    return _URC_NO_REASON;
  }
  // A frame interrupted by a signal is the one that faulted: what was
  // recorded before it is the signal handler's own machinery.
  if (before_insn) w.filled = 0;
  // A return address points after the call; one byte back lies inside it.
  if (!before_insn) --ip;
  const auto* pc = reinterpret_cast<const char*>(ip);
  if (pc >= w.exclude_min && pc < w.exclude_max) return _URC_NO_REASON;
  w.traceback[static_cast<std::size_t>(w.filled++)] = reinterpret_cast<void*>(ip);
  return w.filled == static_cast<int>(w.traceback.size()) ? _URC_END_OF_STACK : _URC_NO_REASON;
}

// Inlined into each entry point, so that the first frame the unwinder
// reports is that entry point's own.
[[gnu::always_inline]] inline int walk_from_caller(std::span<void*> traceback,
                                                   const void* exclude_min, const void* exclude_max,
                                                   int skip_frames) {
  if (traceback.empty()) return 0;
  walk w{traceback, static_cast<const char*>(exclude_min), static_cast<const char*>(exclude_max),
         skip_frames, 0};
  _Unwind_Backtrace(visit, &w);
  return w.filled;
}

}  // namespace

int call_chain(std::span<void*> traceback, const void* exclude_min, const void* exclude_max,
               int skip_frames) {
  return walk_from_caller(traceback, exclude_min, exclude_max, skip_frames);
}

int c_call_chain(std::span<void*> traceback) {
  return walk_from_caller(traceback, nullptr, nullptr, 1);
}

}  // namespace coinfold::runtime
