// Scans arbitrary bytes from an arbitrary start with an arbitrary limit: no
// read beyond the limit (the bytes past it are poisoned), every outcome a
// value or a constraint_error, and the integer path for plain literals equal
// to the extended steps; where there is an x87, the software extended
// arithmetic gives its bits. Bounds outside the text are fuzzed too: no read
// outside it (its block has exactly its size), a limit past its end acting
// as its last index, and a start before it failing as one past the limit.

#include <cstdint>
#include <cstring>
#include <memory>

#include <coinfold/conversions/internal/val_dec.h>
#include <coinfold/conversions/internal/val_lld.h>
#include <coinfold/conversions/internal/val_real.h>
#include <coinfold/runtime/exceptions.h>
#include "fuzz/both_paths.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/poison.h"

using namespace coinfold;

namespace {

// The extended steps alone, with the range checks of both widths.
template <class F>
std::int64_t reference(F v, std::int32_t scale, bool wide) {
  const F w = decimal::scaled_value(v, scale);
  if (wide) {
    constexpr std::uint64_t two_to_63 = std::uint64_t{1} << 63;
    if (!(w >= -F(two_to_63) && w < F(two_to_63))) runtime::rcheck_04("s-vallld", 57);
  } else if (!(w > F(-2147483649LL) && w < F(2147483648LL))) {
    runtime::rcheck_04("s-valdec", 57);
  }
  return static_cast<std::int64_t>(w);
}

void check_scans(std::string_view s, int p0, int max, std::int32_t scale) {
  using fuzz::run;
  const fuzz::outcome d32 =
      run([&](int& p) { return decimal::scan_decimal(s, p, max, scale); }, p0);
  const fuzz::outcome d64 =
      run([&](int& p) { return decimal::scan_long_long_decimal(s, p, max, scale); }, p0);
  const fuzz::outcome r32 =
      run([&](int& p) { return reference(decimal::scan_real(s, p, max), scale, false); }, p0);
  const fuzz::outcome r64 =
      run([&](int& p) { return reference(decimal::scan_real(s, p, max), scale, true); }, p0);
  fuzz::require(d32 == r32);
  fuzz::require(d64 == r64);
  const fuzz::outcome s32 = run(
      [&](int& p) {
        return reference(decimal::scan_real<decimal::soft_extended>(s, p, max), scale, false);
      },
      p0);
  const fuzz::outcome s64 = run(
      [&](int& p) {
        return reference(decimal::scan_real<decimal::soft_extended>(s, p, max), scale, true);
      },
      p0);
  fuzz::require(s32 == r32);
  fuzz::require(s64 == r64);
#if defined(COINFOLD_HOST_X87)
  fuzz::require(fuzz::scan_in<long double>(s, p0, max, scale) ==
                fuzz::scan_in<decimal::soft_extended>(s, p0, max, scale));
#endif
  if (d32.ok) fuzz::require(d64.ok && d64.value == d32.value);
  for (const fuzz::outcome* o : {&d32, &d64}) {
    if (o->ok) {
      fuzz::require(o->p > p0 && o->p <= max + 1);
    } else {
      fuzz::require(o->p == p0 || (o->p >= p0 && o->p <= max + 1));
    }
  }
}

void check_values(std::string_view s, std::int32_t scale) {
  using fuzz::run;
  const fuzz::outcome d32 = run([&](int&) { return decimal::value_decimal(s, scale); }, 0);
  const fuzz::outcome d64 =
      run([&](int&) { return decimal::value_long_long_decimal(s, scale); }, 0);
  const fuzz::outcome r32 =
      run([&](int&) { return reference(decimal::value_real(s), scale, false); }, 0);
  fuzz::require(d32 == r32);
  if (d32.ok) fuzz::require(d64.ok && d64.value == d32.value);
}

// The bounds outside the text, derived from the chosen ones.
void check_outside_bounds(std::string_view s, int p0, int max, std::int32_t scale) {
  using fuzz::run;
  const int last = static_cast<int>(s.size()) - 1;
  const int beyond = last + 1 + (max + 1) % 4;
  for (int wide = 0; wide < 2; ++wide) {
    auto scan = [&](int limit) {
      return [&, limit](int& p) -> std::int64_t {
        if (wide) return decimal::scan_long_long_decimal(s, p, limit, scale);
        return decimal::scan_decimal(s, p, limit, scale);
      };
    };
    fuzz::require(run(scan(beyond), p0) == run(scan(last), p0));
    const int before = -1 - p0;
    const fuzz::outcome o = run(scan(max), before);
    fuzz::require(!o.ok && o.message == "s-valuti:224 explicit raise" && o.p == before);
  }
  const fuzz::outcome real_beyond =
      run([&](int& p) { return reference(decimal::scan_real(s, p, beyond), scale, true); }, p0);
  const fuzz::outcome real_last =
      run([&](int& p) { return reference(decimal::scan_real(s, p, last), scale, true); }, p0);
  fuzz::require(real_beyond == real_last);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::scan_input in = fuzz::split(data, size);
  const std::size_t n = in.text.size();
  // A copy of exactly n bytes, so that a read past its end is caught too.
  const auto text = std::make_unique<char[]>(n == 0 ? 1 : n);
  if (n > 0) std::memcpy(text.get(), in.text.data(), n);
  const std::string_view s(text.get(), n);

  check_values(s, in.scale);
  const std::size_t readable = static_cast<std::size_t>(in.max + 1);
  ASAN_POISON_MEMORY_REGION(text.get() + readable, n - readable);
  check_scans(s, in.p, in.max, in.scale);
  ASAN_UNPOISON_MEMORY_REGION(text.get() + readable, n - readable);
  check_outside_bounds(s, in.p, in.max, in.scale);
  return 0;
}
