#include <coinfold/money/chars.h>

#include <algorithm>

#include <coinfold/conversions/img_dec.h>
#include <coinfold/conversions/img_lld.h>
#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/io_exceptions.h>

namespace coinfold::money::detail {

namespace {

bool is_digit(char c) noexcept {
  return c >= '0' && c <= '9';
}

// The first character of [p, end) that is not a digit, or end.
const char* digits_end(const char* p, const char* end) noexcept {
  while (p != end && is_digit(*p)) ++p;
  return p;
}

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

// A bounded text built in place: the messages are at most 200 characters.
struct message {
  char text[runtime::max_message_length];
  std::size_t size = 0;
  void append(std::string_view part) noexcept {
    const std::size_t k = std::min(part.size(), sizeof text - size);
    part.copy(text + size, k);
    size += k;
  }
  void append(long long n) noexcept {
    char digits[24];
    append(std::string_view(
        digits,
        static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits)));
  }
};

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
namespace {

// The common text in one pass: digits with a point and at most Scale
// places, Scale 1 or more, and no more than 19 digits with the places made
// up to Scale, so that the count cannot pass the word. False for any other
// text, which the full check then reads.
bool common_count(const char* first, const char* last, int scale, std::int64_t low,
                  std::int64_t high, std::int64_t& count, std::from_chars_result& r) noexcept {
  if (scale <= 0 || scale > 18) return false;
  const char* p = first;
  const bool minus = p != last && *p == '-';
  if (p != last && (*p == '-' || *p == '+')) ++p;
  const char* const integer = p;
  std::uint64_t magnitude = 0;
  // Past 19 digits the magnitude wraps, and the text goes to the full check.
  while (p != last && is_digit(*p)) magnitude = magnitude * 10 + static_cast<unsigned>(*p++ - '0');
  if (p == integer || (p - integer) + scale > 19) return false;
  int places = 0;
  if (p != last) {
    if (*p != '.') return false;
    ++p;
    for (; p != last && places < scale && is_digit(*p); ++places)
      magnitude = magnitude * 10 + static_cast<unsigned>(*p++ - '0');
    if (places == 0 || p != last) return false;
  }
  for (; places < scale; ++places) magnitude *= 10;
  const std::uint64_t limit = minus ? (low < 0 ? 0 - static_cast<std::uint64_t>(low) : 0)
                                    : (high > 0 ? static_cast<std::uint64_t>(high) : 0);
  const std::int64_t value =
      minus ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  if (magnitude > limit || value < low || value > high) {
    r = {last, std::errc::result_out_of_range};
    return true;
  }
  count = value;
  r = {last, std::errc{}};
  return true;
}

}  // namespace

std::from_chars_result strict_count(const char* first, const char* last, int scale,
                                    std::int64_t low, std::int64_t high,
                                    std::int64_t& count) noexcept {
  if (std::from_chars_result r; common_count(first, last, scale, low, high, count, r)) return r;
  const char* p = first;
  const bool minus = p != last && *p == '-';
  if (p != last && (*p == '-' || *p == '+')) ++p;
  const char* const integer = p;
  p = digits_end(p, last);
  const char* const integer_end = p;
  if (integer == integer_end) return {p, std::errc::invalid_argument};
  const char* places = p;
  const char* places_end = p;
  if (p != last && *p == '.') {
    places = p + 1;
    places_end = digits_end(places, last);
    if (places == places_end) return {places, std::errc::invalid_argument};
    p = places_end;
  }

  // A scale of 1 or more holds that many places; a step of 1 or more holds
  // no integer digit below the step, and the one place of its image, which
  // must be 0. The leftmost fault is the one named.
  const char* counted_end = integer_end;
  if (scale <= 0) {
    const std::ptrdiff_t below =
        std::min<std::ptrdiff_t>(-static_cast<std::ptrdiff_t>(scale), integer_end - integer);
    counted_end = integer_end - below;
    if (const char* q = first_not_zero(counted_end, integer_end); q != integer_end)
      return {q, std::errc::invalid_argument};
  }
  const std::ptrdiff_t held = scale > 0 ? scale : 1;
  if (places_end - places > held) return {places + held, std::errc::invalid_argument};
  if (scale <= 0) {
    if (const char* q = first_not_zero(places, places_end); q != places_end)
      return {q, std::errc::invalid_argument};
  }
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
  message m;
  if (r.ec == std::errc::result_out_of_range) {
    m.append("a-tideio:90 instantiated at ");
    m.append(instance.file);
    m.append(":");
    m.append(instance.line);
  } else {
    m.append(instance.file);
    m.append(":");
    m.append(instance.line);
    m.append(" invalid amount text at offset ");
    m.append(static_cast<long long>(r.ptr - text.data()));
  }
  runtime::raise_exception_always(&runtime::data_error, std::string_view(m.text, m.size));
}

}  // namespace coinfold::money::detail
