// One literal scanned in the x87 and in the software extended arithmetic, as texts to compare.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include <coinfold/conversions/internal/soft_extended.h>
#include <coinfold/conversions/internal/val_real.h>
#include <coinfold/runtime/exceptions.h>

namespace coinfold::fuzz {

// The ten bytes of v in the x87 format, as sign-exponent:significand.
inline std::string extended_bits(decimal::soft_extended v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04X:%016llX", static_cast<unsigned>(v.sign_exponent()),
                static_cast<unsigned long long>(v.significand()));
  return buf;
}

#if defined(COINFOLD_HOST_X87)
inline std::string extended_bits(long double v) {
  std::uint64_t m;
  std::uint16_t se;
  std::memcpy(&m, &v, sizeof m);
  std::memcpy(&se, reinterpret_cast<const unsigned char*>(&v) + sizeof m, sizeof se);
  return extended_bits(decimal::soft_extended::from_bits(se, m));
}
#endif

// What scan_real in the arithmetic F gives from p0: the bits of its value and
// of that value scaled, or its failure's message, and where it left p.
template <class F>
std::string scan_in(std::string_view s, int p0, int max, std::int32_t scale) {
  int p = p0;
  std::string r;
  try {
    const F v = decimal::scan_real<F>(s, p, max);
    r = extended_bits(v) + ' ' + extended_bits(decimal::scaled_value(v, scale));
  } catch (const runtime::failure&) {
    r = runtime::exception_message(runtime::current_occurrence());
  }
  return r + " at " + std::to_string(p);
}

}  // namespace coinfold::fuzz
