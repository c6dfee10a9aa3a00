/*
 * Adds 0.03 to a zero total 100,000 times, range-checking each sum: 3 * 100,000 = 300,000
 * hundredths, or 3000.00.
 */
#include "money/coinfold.h"

namespace coinfold::money {

void accumulate(dollars& total, dollars three_pennies, std::int32_t times) {
  // A failed check leaves total at the last sum stored.
  for (std::int32_t count = 1; count <= times; ++count)
    total.store(total + three_pennies, {"coinfold", 14});
}

void coinfold() {
  constexpr dollars three_pennies = dollars::literal(3);
  dollars total_dollars = dollars::literal(0);
  accumulate(total_dollars, three_pennies, 100'000);
}

}  // namespace coinfold::money
