// The money program's main procedure.
#pragma once

#include <cstdint>

#include <coinfold/money/dollars.h>

namespace coinfold::money {

// Adds three_pennies to total, times times, each sum stored with the range
// check at coinfold:14.
void accumulate(dollars& total, dollars three_pennies, std::int32_t times);

// Adds 0.03 one hundred thousand times and prints the total and 3000.00.
void coinfold();

}  // namespace coinfold::money
