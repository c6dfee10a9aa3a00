#include <coinfold/money/chars.h>

#include <algorithm>

#include <coinfold/conversions/internal/img_dec.h>
#include <coinfold/conversions/internal/img_lld.h>
#include <coinfold/conversions/internal/plain_literal.h>
#include <coinfold/conversions/numeral_reader.h>
#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/io_exceptions.h>

namespace coinfold::money::detail {

namespace {

// The first character of [p, end) that is not '0', or end.
const char* first_not_zero(const char* p, const char* end) noexcept {
  while (p != end && *p == '0') ++p;
  return p;
}

// magnitude * 10 + digit, false when it would pass limit.
bool push_digit(std::uint64_t& magnitude, int digit, std::uint64_t limit) noexcept {
  const auto d = static_cast<std::uint64_t>(digit);
  if (d > limit || magnitude > (limit - d) / 10) return false;
  magnitude = magnitude * 10 + d;
  return true;
}

}  // namespace

int write_image(std::int32_t count, int scale, int fore, int aft, int exp, char* s) noexcept {
  int p = 0;
  decimal::set_image_decimal(count, s, p, scale, fore, aft, exp);
  return p;
}

int write_image(std::int64_t count, int scale, int fore, int aft, int exp, char* s) noexcept {
  int p = 0;
  decimal::set_image_long_long_decimal(count, s, p, scale, fore, aft, exp);
  return p;
}

// The text is checked whole first, so that a refusal names the first
// character that cannot belong whatever its value; the count follows.
std::from_chars_result strict_count(const char* first, const char* last, int scale,
                                    std::int64_t low, std::int64_t high,
                                    std::int64_t& count) noexcept {
  // An amount of the common shape is read by the numeral reader when it
  // takes the whole text and the text has the strict form: a digit after the
  // sign and, with a point, 1 .. scale places. Its value is then the one the
  // steps below would give; anything else, a refusal among them, goes to
  // those steps.
  if (scale > 0) {
    const decimal::plain::plain_numeral r = decimal::plain::read_plain_numeral(first, last, scale);
    if (r.outcome == decimal::plain::numeral_outcome::at_end && r.whole &&
        (!r.point || (r.places >= 1 && r.places <= scale)) && r.value >= low && r.value <= high) {
      count = r.value;
      return {last, std::errc{}};
    }
  }
  const decimal::numeral::parts parts = decimal::numeral::read(first, last);
  const bool minus = parts.minus;
  const char* const integer = parts.integer;
  const char* const integer_end = parts.integer_end;
  if (integer == integer_end) return {integer_end, std::errc::invalid_argument};
  // A scale of 1 or more holds that many places; a step of 1 or more holds
  // no integer digit below the step, and the one place of its image, which
  // must be 0. The leftmost fault is the one named, so each part is checked
  // in the order of the text.
  const char* counted_end = integer_end;
  if (scale <= 0) {
    const std::ptrdiff_t below =
        std::min<std::ptrdiff_t>(-static_cast<std::ptrdiff_t>(scale), integer_end - integer);
    counted_end = integer_end - below;
    if (const char* q = first_not_zero(counted_end, integer_end); q != integer_end)
      return {q, std::errc::invalid_argument};
  }
  const char* const places = parts.places;
  const char* const places_end = parts.places_end;
  if (parts.point && places == places_end) return {places, std::errc::invalid_argument};
  const char* const p = places_end;
  if (scale <= 0 && places != places_end && *places != '0')
    return {places, std::errc::invalid_argument};
  const std::ptrdiff_t held = scale > 0 ? scale : 1;
  if (places_end - places > held) return {places + held, std::errc::invalid_argument};
  if (p != last) return {p, std::errc::invalid_argument};

  // The magnitude is bounded by the type's end on the side of its sign.
  const std::uint64_t limit = minus ? (low < 0 ? 0 - static_cast<std::uint64_t>(low) : 0)
                                    : (high > 0 ? static_cast<std::uint64_t>(high) : 0);
  std::uint64_t magnitude = 0;
  bool fits = true;
  for (const char* q = integer; fits && q != counted_end; ++q)
    fits = push_digit(magnitude, *q - '0', limit);
  if (scale > 0) {
    for (const char* q = places; fits && q != places_end; ++q)
      fits = push_digit(magnitude, *q - '0', limit);
    for (std::ptrdiff_t k = places_end - places; fits && k < scale; ++k)
      fits = push_digit(magnitude, 0, limit);
  }
  // The sign's own end of the range may still exclude the value: a type of
  // positive amounts refuses 0 when its first value is above it.
  const std::int64_t value =
      minus ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  if (!fits || value < low || value > high) return {last, std::errc::result_out_of_range};
  count = value;
  return {last, std::errc{}};
}

void strict_parse_failed(std::string_view text, std::from_chars_result r, site instance) {
  runtime::message_text m;
  if (r.ec == std::errc::result_out_of_range)
    m.instantiated_at("a-tideio:90").append(instance.file).append(":").append(instance.line);
  else
    m.append(instance.file)
        .append(":")
        .append(instance.line)
        .append(" invalid amount text at offset ")
        .append(static_cast<long long>(r.ptr - text.data()));
  runtime::raise_exception_always(&runtime::data_error, m.view());
}

}  // namespace coinfold::money::detail
