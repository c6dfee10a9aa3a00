// The fixed-point types the money tests share, beside dollars and cents64.
#pragma once

#include <coinfold/money/dollars.h>

namespace coinfold::testing {

// A type with negative amounts and three decimals.
using balance = money::fixed_decimal<3, -1'000'000, 1'000'000, 5, 3>;
// A 64-bit amount in hundredths.
using ledger =
    money::fixed_decimal_64<2, -9'000'000'000'000'000'000, 9'000'000'000'000'000'000, 18, 2>;
// A count in hundreds: a negative Scale.
using hundreds = money::fixed_decimal<-2, 0, 1000, 8, 1>;

}  // namespace coinfold::testing
