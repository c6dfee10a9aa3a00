#include <coinfold/money/dollars.h>

#include <coinfold/runtime/exceptions.h>

namespace coinfold::money::detail {

// Out of line: the checks that pass stay small where they are inlined.
void overflow_check_failed(const char* file, std::uint_least32_t line) {
  const site at = site::from(source_place::current(file, line));
  runtime::rcheck_10(at.file, at.line);
}

void range_check_failed(const char* file, std::uint_least32_t line) {
  const site at = site::from(source_place::current(file, line));
  runtime::rcheck_12(at.file, at.line);
}

void divide_by_zero(const char* file, std::uint_least32_t line) {
  const site at = site::from(source_place::current(file, line));
  runtime::rcheck_03(at.file, at.line);
}

}  // namespace coinfold::money::detail
