// Splitting an amount into parts that add up to it exactly: into n equal
// parts, or in proportion to whole-number ratios. What a part cannot take
// whole goes one unit at a time to the parts in order from the first or,
// asked, to the parts of the largest remainders.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include <coinfold/money/dollars.h>

namespace coinfold::money {

namespace detail {

// storage_error "<file>:<line> out of memory for the parts" at the place given.
[[noreturn]] void parts_out_of_memory(const char* file, std::uint_least32_t line);

// A part of the given count in the type of the total: range-checked for a
// fixed-point type (a range without 0 may refuse a part), and within the
// total's bound for an unconstrained one, as every part lies between 0 and
// the total.
template <fixed_operand X>
constexpr X part_of(typename X::rep count, const source_place& where) {
  if constexpr (is_fixed_decimal<X>)
    return X::from_count(count, where);
  else
    return arith::make<X>(count);
}

// The parts of total for shares of it given as numerators over one
// denominator, truncated toward zero, with the remainder spread over the
// parts whose share is not 0.
template <fixed_operand X>
std::vector<X> split(X total, const std::vector<wide>& shares, wide denominator,
                     const source_place& where) {
  using R = typename X::rep;
  const wide whole = total.count();
  std::vector<R> counts;
  counts.reserve(shares.size());
  wide given = 0;
  for (const wide share : shares) {
    const wide count = whole * share / denominator;
    counts.push_back(static_cast<R>(count));
    given += count;
  }
  // Each truncated part lost less than one unit, so the remainder is below
  // the number of parts with a share and spreads over them in one pass.
  wide rest = whole - given;
  const R unit = rest < 0 ? R(-1) : R(1);
  for (std::size_t i = 0; i < counts.size() && rest != 0; ++i) {
    if (shares[i] == 0) continue;
    counts[i] = static_cast<R>(counts[i] + unit);
    rest -= unit;
  }
  std::vector<X> parts;
  parts.reserve(counts.size());
  for (const R count : counts) parts.push_back(part_of<X>(count, where));
  return parts;
}

}  // namespace detail

// total in n parts as equal as the unit allows: the first |r| parts, r the
// remainder of the count by n, have one unit more (one unit less for a
// negative total). An n below 1 fails the range check at the caller's place.
// Every n of 1 or more has its parts; n parts that a vector cannot hold or
// that memory cannot take (an n of 2^40 or 2^62) are storage_error
// "<file>:<line> out of memory for the parts" at the caller's place, never
// a std::bad_alloc or std::length_error.
template <fixed_operand X, fixed_multiplier N>
[[nodiscard]] std::vector<X> allocate(X total, N n, source_place where = source_place::current()) {
  using R = typename X::rep;
  if (n < 1) detail::range_check_failed(where);
  std::vector<X> parts;
  bool held = !std::cmp_greater(n, parts.max_size());
  if (held) {
    try {
      parts.reserve(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
      held = false;
    }
  }
  // Raised once the std::bad_alloc is gone, so that what it held is free.
  if (!held) detail::parts_out_of_memory(where.file_name(), where.line());
  const detail::wide whole = total.count();
  const auto d = static_cast<detail::wide>(n);
  const detail::wide share = whole / d;
  const detail::wide rest = whole % d;
  const detail::wide more = rest < 0 ? -rest : rest;
  const detail::wide unit = rest < 0 ? -1 : 1;
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    const detail::wide count = static_cast<detail::wide>(i) < more ? share + unit : share;
    parts.push_back(detail::part_of<X>(static_cast<R>(count), where));
  }
  return parts;
}

namespace detail {

// The parts of total in proportion to the ratios first .. last.
template <fixed_operand X, class Iterator>
std::vector<X> allocate_by(X total, Iterator first, Iterator last, const source_place& where) {
  std::vector<wide> shares;
  wide sum = 0;
  for (; first != last; ++first) {
    const auto ratio = *first;
    if constexpr (std::is_signed_v<decltype(ratio)>) {
      if (ratio < 0) range_check_failed(where);
    }
    shares.push_back(static_cast<wide>(ratio));
    sum += static_cast<wide>(ratio);
  }
  if (sum == 0) range_check_failed(where);
  return split(total, shares, sum, where);
}

}  // namespace detail

// total in parts proportional to ratios (a container of integers): part i
// is total * ratios[i] / (the sum of ratios), truncated toward zero, and the
// units that truncation left over go one each to the parts in order from
// the first, passing over the parts of ratio 0 (which stay 0). A negative
// ratio, or ratios that are all 0 (or none), fail the range check at the
// caller's place.
template <fixed_operand X, class Ratios>
requires requires(const Ratios& r) {
  std::begin(r);
  std::end(r);
} && fixed_multiplier<std::remove_cvref_t<decltype(*std::begin(std::declval<const Ratios&>()))>>
[[nodiscard]] std::vector<X> allocate(X total, const Ratios& ratios,
                                      source_place where = source_place::current()) {
  return detail::allocate_by(total, std::begin(ratios), std::end(ratios), where);
}

template <fixed_operand X>
[[nodiscard]] std::vector<X> allocate(X total, std::initializer_list<std::int64_t> ratios,
                                      source_place where = source_place::current()) {
  return detail::allocate_by(total, ratios.begin(), ratios.end(), where);
}

// The rule that allocate(total, ratios, largest_remainder) follows.
struct largest_remainder_rule {};
inline constexpr largest_remainder_rule largest_remainder{};

namespace detail {

// The parts of total in proportion to ratios, the units left over by the
// truncation going to the parts of the largest remainders.
template <fixed_operand X, class Iterator>
std::vector<X> allocate_largest(X total, Iterator first, Iterator last, const source_place& where) {
  using R = typename X::rep;
  std::vector<wide> shares;
  wide denominator = 0;
  for (; first != last; ++first) {
    const auto ratio = *first;
    if constexpr (std::is_signed_v<decltype(ratio)>) {
      if (ratio < 0) range_check_failed(where);
    }
    // A sum of ratios beyond 2^63 could make total * ratio leave the word.
    if (static_cast<wide>(ratio) > std::numeric_limits<std::int64_t>::max() - denominator)
      range_check_failed(where);
    shares.push_back(static_cast<wide>(ratio));
    denominator += static_cast<wide>(ratio);
  }
  if (denominator == 0) range_check_failed(where);
  const wide whole = total.count();
  std::vector<R> counts(shares.size());
  std::vector<wide> remainders(shares.size());
  wide given = 0;
  for (std::size_t i = 0; i < shares.size(); ++i) {
    const wide exact = whole * shares[i];  // |whole| <= 2^63, share < 2^63
    counts[i] = static_cast<R>(exact / denominator);
    remainders[i] = exact % denominator;
    given += counts[i];
  }
  // The rest is below the number of parts with a remainder: one unit each
  // to the largest remainders, ties to the first.
  wide rest = whole - given;
  if (rest != 0) {
    const R unit = rest < 0 ? R(-1) : R(1);
    std::vector<std::size_t> order(shares.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      const wide x = remainders[a] < 0 ? -remainders[a] : remainders[a];
      const wide y = remainders[b] < 0 ? -remainders[b] : remainders[b];
      return x > y;
    });
    for (std::size_t k = 0; k < order.size() && rest != 0; ++k) {
      counts[order[k]] = static_cast<R>(counts[order[k]] + unit);
      rest -= unit;
    }
  }
  std::vector<X> parts;
  parts.reserve(counts.size());
  for (const R count : counts) parts.push_back(part_of<X>(count, where));
  return parts;
}

}  // namespace detail

// total in parts proportional to ratios, as allocate(total, ratios) but with
// the units left over by the truncation going one each to the parts of the
// largest remainders (ties to the first): no part is a unit or more from its
// exact share, and the parts are as even as the unit allows. The ratios
// fail as there, and also when their sum passes 2^63 - 1.
template <fixed_operand X, class Ratios>
requires requires(const Ratios& r) {
  std::begin(r);
  std::end(r);
} && fixed_multiplier<std::remove_cvref_t<decltype(*std::begin(std::declval<const Ratios&>()))>>
[[nodiscard]] std::vector<X> allocate(X total, const Ratios& ratios, largest_remainder_rule,
                                      source_place where = source_place::current()) {
  return detail::allocate_largest(total, std::begin(ratios), std::end(ratios), where);
}

template <fixed_operand X>
[[nodiscard]] std::vector<X> allocate(X total, std::initializer_list<std::int64_t> ratios,
                                      largest_remainder_rule,
                                      source_place where = source_place::current()) {
  return detail::allocate_largest(total, ratios.begin(), ratios.end(), where);
}

}  // namespace coinfold::money
