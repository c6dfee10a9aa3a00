#include <coinfold/conversions/decimal_strings.h>

#include <algorithm>
#include <climits>
#include <limits>
#include <string_view>
#include <type_traits>

#include <coinfold/conversions/characters.h>
#include <coinfold/conversions/internal/decimal_image.h>
#include <coinfold/conversions/internal/img_dec.h>
#include <coinfold/conversions/internal/img_lld.h>
#include <coinfold/conversions/internal/plain_literal.h>
#include <coinfold/conversions/internal/val_scaled.h>
#include <coinfold/conversions/layout.h>
#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/io_exceptions.h>

namespace coinfold::decimal {

namespace {

// The units that name the failures of each width.
template <std::signed_integral Int>
struct string_units;
template <>
struct string_units<std::int32_t> {
  static constexpr const char* no_room = "a-tideau:211";
  static constexpr const char* too_long = "a-tideau:217";
  static constexpr const char* bad = "a-tideau:121";
};
template <>
struct string_units<std::int64_t> {
  static constexpr const char* no_room = "a-tideau:246";
  static constexpr const char* too_long = "a-tideau:252";
  static constexpr const char* bad = "a-tideau:145";
};

}  // namespace

template <std::signed_integral Int>
void puts_general(std::span<char> to, Int item, int aft, int exp, std::int32_t scale) {
  using units = string_units<Int>;
  const auto length = static_cast<long long>(to.size());
  layout l{0, aft, exp};
  const long long a = l.digits_after();
  const long long fore = exp > 0 ? length - a - exp - 2 : length - a - 1;
  if (fore < 1) runtime::raise_exception_always(&runtime::layout_error, units::no_room);
  if constexpr (sizeof(Int) == 4) {
    // The plain form at Scale 0 .. 9 finds whether the image fits as it lays it out: it does
    // when the integer part and the sign fit in fore.
    if (exp <= 0 && scale >= 0 && scale <= 9 && fore <= INT_MAX) {
      int p = 0;
      if (!set_image_decimal_within(item, to.data(), p, scale, static_cast<int>(fore), aft))
        runtime::raise_exception_always(&runtime::layout_error, units::too_long);
      return;
    }
  }
  // The length is known before anything is written, from the value's digit count and the
  // layout, so the image is laid out once, straight into the target, and a failure leaves the
  // target as it was.
  if (fore > INT_MAX) runtime::raise_exception_always(&runtime::layout_error, units::too_long);
  l.fore = static_cast<int>(fore);
  if (image_length(item, scale, l) > length)
    runtime::raise_exception_always(&runtime::layout_error, units::too_long);
  int p = 0;
  set_image(item, to.data(), p, scale, l);
}

template <std::signed_integral Int>
Int gets_decimal(std::string_view from, int& last, std::int32_t scale) {
  // A plain numeral at the start is read here, as the scan would read it.
  if (!from.empty() && !is_blank(static_cast<unsigned char>(from[0])) &&
      from.size() <= static_cast<std::size_t>(INT_MAX)) [[likely]] {
    const plain::plain_numeral r =
        plain::read_plain_numeral(from.data(), from.data() + from.size(), scale);
    if (r.outcome != plain::numeral_outcome::refused &&
        r.value >= std::numeric_limits<Int>::min() && r.value <= std::numeric_limits<Int>::max())
        [[likely]] {
      last = static_cast<int>(r.length) - 1;
      return plain::reset_control(static_cast<Int>(r.value));
    }
  }
  const int max = from.size() > INT_MAX ? INT_MAX - 1 : static_cast<int>(from.size()) - 1;
  int pos = !from.empty() && !is_blank(static_cast<unsigned char>(from[0])) ? 0 : string_skip(from);
  Int item;
  try {
    item = scan_scaled<Int>(from, pos, max, scale);
  } catch (const runtime::failure& f) {
    if (f.id() != &runtime::constraint_error) throw;
    last = pos - 1;
    runtime::raise_exception_always(&runtime::data_error, string_units<Int>::bad);
  }
  last = pos - 1;
  return item;
}

template void puts_general<std::int32_t>(std::span<char>, std::int32_t, int, int, std::int32_t);
template void puts_general<std::int64_t>(std::span<char>, std::int64_t, int, int, std::int32_t);
template std::int32_t gets_decimal<std::int32_t>(std::string_view, int&, std::int32_t);
template std::int64_t gets_decimal<std::int64_t>(std::string_view, int&, std::int32_t);

void field_range_check_failed(const char* file, int line) {
  // The unit: the file name without its folders and its extension.
  std::string_view name = file;
  if (const auto slash = name.find_last_of("/\\"); slash != std::string_view::npos)
    name.remove_prefix(slash + 1);
  if (const auto dot = name.rfind('.'); dot != std::string_view::npos && dot > 0)
    name = name.substr(0, dot);
  char unit[128];
  const std::size_t n = std::min(name.size(), sizeof unit - 1);
  name.copy(unit, n);
  unit[n] = '\0';
  runtime::rcheck_12(unit, line);
}

int string_skip(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!is_blank(static_cast<unsigned char>(text[i]))) {
      if (i > INT_MAX) break;
      return static_cast<int>(i);
    }
  }
  runtime::raise_exception_always(&runtime::end_error, "a-tigeau:452");
}

}  // namespace coinfold::decimal
