// The code of the arithmetic, compiled to assembly by compile_check.cmake:
// a sum of two dollars cannot leave the word and has no test at all; a sum
// of two cents64 can, and calls the overflow check.
#include <coinfold/money/dollars.h>

namespace money = coinfold::money;

extern "C" std::int32_t dollars_sum(money::dollars a, money::dollars b) {
  return (a + b).count();
}

// The driver's step: the range check of the store, and no other.
extern "C" void dollars_step(money::dollars& total, money::dollars p) {
  total.store(total + p, {"coinfold", 14});
}

extern "C" std::int64_t cents64_sum(money::cents64 a, money::cents64 b) {
  return (a + b).count();
}

// Negation within a symmetric range cannot overflow.
extern "C" std::int64_t cents64_negation(money::cents64 a) {
  return (-a).count();
}
