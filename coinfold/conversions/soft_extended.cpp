#include <coinfold/conversions/internal/soft_extended.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace coinfold::decimal {

#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
// The host's long double is this format: the same ten bytes.
soft_extended::operator long double() const noexcept {
  long double v = 0;
  const auto se = static_cast<std::uint16_t>(se_);
  std::memcpy(&v, &m_, sizeof m_);
  std::memcpy(reinterpret_cast<unsigned char*>(&v) + sizeof m_, &se, sizeof se);
  return v;
}
#else
static_assert(LDBL_MANT_DIG >= 64 && LDBL_MAX_EXP >= 16384 &&
                  LDBL_MIN_EXP - LDBL_MANT_DIG <= -16445,
              "long double must hold every extended value");
// A wider long double holds the value exactly; a NaN keeps only its sign.
soft_extended::operator long double() const noexcept {
  long double v;
  if (isnan(*this)) {
    v = std::numeric_limits<long double>::quiet_NaN();
  } else if (isinf(*this)) {
    v = std::numeric_limits<long double>::infinity();
  } else if (is_zero()) {
    v = 0;
  } else {
    const unpacked x = unpack();
    v = std::ldexp(static_cast<long double>(x.m), x.e);
  }
  return signbit(*this) ? -v : v;
}
#endif

}  // namespace coinfold::decimal
