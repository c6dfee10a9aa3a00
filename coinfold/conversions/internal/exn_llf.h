// Extended values raised to whole powers.
#pragma once

#include <cstdint>

#include <coinfold/conversions/internal/soft_extended.h>

namespace coinfold::decimal {

// base^exp by binary powering, each product rounded; 1 / base^-exp for a
// negative exp. Powers of ten are exact up to 10^27.
#if defined(COINFOLD_HOST_X87)
long double exn_long_long_float(long double base, std::int32_t exp);
#endif
soft_extended exn_long_long_float(soft_extended base, std::int32_t exp);

}  // namespace coinfold::decimal
