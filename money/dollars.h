// Decimal fixed-point types held as scaled 32-bit integers, and the money
// type dollars.
#pragma once

#include <cstdint>

#include <coinfold/runtime/exceptions.h>

namespace coinfold::money {

// Where a checked store happens; it names the check in its failure message.
struct site {
  const char* file;
  int line;
};

// A value is a count of units of 10^-Scale in First .. Last. Fore and Aft are
// the text layout the type needs. Arithmetic gives plain counts; only a store
// checks the range.
template <int Scale, std::int32_t First, std::int32_t Last, int Fore, int Aft>
class fixed_decimal {
  static_assert(First <= Last);

 public:
  using rep = std::int32_t;
  static constexpr int scale = Scale;
  static constexpr rep first = First;
  static constexpr rep last = Last;
  static constexpr int fore = Fore;
  static constexpr int aft = Aft;

  constexpr fixed_decimal() noexcept = default;

  // A literal: its count is fixed before the program runs.
  static consteval fixed_decimal literal(rep count) {
    if (count < First || count > Last) throw "literal out of the type's range";
    return fixed_decimal(count);
  }

  constexpr rep count() const noexcept { return count_; }

  // The range-checked store: the value is tested before it is stored, and a
  // failed test leaves the object as it was.
  void store(rep value, site where) {
    if (value < First || value > Last) runtime::rcheck_12(where.file, where.line);
    count_ = value;
  }

  // A value of the type from a plain count, with the same check.
  static fixed_decimal checked(rep value, site where) {
    fixed_decimal d;
    d.store(value, where);
    return d;
  }

 private:
  constexpr explicit fixed_decimal(rep count) noexcept : count_(count) {}
  rep count_ = First;
};

// The sum of two counts, as a 32-bit word: no overflow check. Two valid
// dollars cannot overflow it.
template <int S, std::int32_t F, std::int32_t L, int Fo, int A>
constexpr std::int32_t operator+(fixed_decimal<S, F, L, Fo, A> a,
                                 fixed_decimal<S, F, L, Fo, A> b) noexcept {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a.count()) +
                                   static_cast<std::uint32_t>(b.count()));
}

// 0.00 .. 100_000.00 in hundredths.
using dollars = fixed_decimal<2, 0, 10'000'000, 7, 2>;

}  // namespace coinfold::money
