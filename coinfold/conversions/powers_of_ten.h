// The powers of ten that fit 64 bits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace coinfold::decimal {

// 10^0 .. 10^19.
inline constexpr int max_power_of_ten = 19;
inline constexpr std::array<std::uint64_t, max_power_of_ten + 1> powers_of_ten = [] {
  std::array<std::uint64_t, max_power_of_ten + 1> t{};
  t[0] = 1;
  for (std::size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 10;
  return t;
}();

}  // namespace coinfold::decimal
