// Splits a fuzzer's bytes into scan arguments and checks what a scan gave.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <coinfold/runtime/exceptions.h>

namespace coinfold::fuzz {

// Any byte string is valid: the first five bytes choose the start, the limit
// and the scale, the rest is the text. The limit is -1 .. size - 1 and the
// start 0 .. size + 1, so both may lie outside what the scan may read.
struct scan_input {
  std::string_view text;
  int p = 0;
  int max = -1;
  std::int32_t scale = 0;
};

inline scan_input split(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t head = 5;
  scan_input in;
  if (size < head) return in;
  const auto n = static_cast<int>(size - head);
  in.text = std::string_view(reinterpret_cast<const char*>(data + head), size - head);
  in.p = (data[0] | data[1] << 8) % (n + 2);
  in.max = (data[2] | data[3] << 8) % (n + 1) - 1;
  in.scale = static_cast<std::int8_t>(data[4]);
  return in;
}

// A scan's result, or the message of its constraint_error, and the position
// it left.
struct outcome {
  bool ok = false;
  std::int64_t value = 0;
  std::string message;
  int p = 0;

  bool operator==(const outcome&) const = default;
};

inline bool known_message(std::string_view m) {
  for (std::string_view k :
       {"s-valuti:224 explicit raise", "s-valuti:234 explicit raise", "s-valuti:248 explicit raise",
        "s-valuti:259 explicit raise", "s-valuti:277 explicit raise", "s-valuti:311 explicit raise",
        "s-valuti:326 explicit raise", "s-valrea:186 explicit raise", "s-valrea:224 explicit raise",
        "s-valrea:238 explicit raise", "s-valrea:272 explicit raise", "s-valrea:287 explicit raise",
        "s-valrea:363 explicit raise", "s-valdec:57 explicit raise",
        "s-vallld:57 explicit raise"}) {
    if (m == k) return true;
  }
  return false;
}

// Runs fn(p); any failure but a constraint_error with one of the scanners'
// messages ends the process.
template <class Fn>
outcome run(Fn&& fn, int p) {
  outcome o;
  o.p = p;
  try {
    o.value = fn(o.p);
    o.ok = true;
  } catch (const runtime::failure& f) {
    o.message = runtime::exception_message(runtime::current_occurrence());
    if (f.id() != &runtime::constraint_error || !known_message(o.message)) std::abort();
  }
  return o;
}

inline void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace coinfold::fuzz
