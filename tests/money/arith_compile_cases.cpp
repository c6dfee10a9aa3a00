// Code that must not compile, one case a macro, for compile_check.cmake;
// with no case defined it is the same code done right, which must compile.
#include <coinfold/money/dollars.h>

namespace money = coinfold::money;

using mills = money::fixed_decimal<3, 0, 100'000'000, 6, 3>;

void cases() {
  money::dollars d;
  const mills m = mills::literal("1.005");
#if defined(CASE_mixed_scale_store)
  d.store(m + m);
#elif defined(CASE_mixed_scale_add)
  (void)(d + m);
#elif defined(CASE_raw_int_store)
  d.store(5);
#elif defined(CASE_raw_int_add)
  d += 5;
#elif defined(CASE_literal_out_of_range)
  constexpr money::dollars x = money::dollars::literal("100000.01");
  d = x;
#elif defined(CASE_literal_too_many_places)
  constexpr money::dollars x = money::dollars::literal("0.005");
  d = x;
#elif defined(CASE_count_out_of_range)
  constexpr money::dollars x = money::dollars::from_count(-1);
  d = x;
#else
  d.store(rescale<money::dollars>(m + m));
  d += d;
  constexpr money::dollars x = money::dollars::literal("100000.00");
  d = x;
#endif
}
