// Extended values raised to whole powers.
#pragma once

#include <cstdint>

namespace coinfold::decimal {

// base^exp by binary powering, each product rounded; 1 / base^-exp for a
// negative exp. Powers of ten are exact up to 10^27.
long double exn_long_long_float(long double base, std::int32_t exp);

}  // namespace coinfold::decimal
