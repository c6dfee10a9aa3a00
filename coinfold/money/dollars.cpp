#include <coinfold/money/dollars.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <span>

#include <coinfold/conversions/characters.h>
#include <coinfold/conversions/decimal_strings.h>
#include <coinfold/conversions/internal/img_dec.h>
#include <coinfold/conversions/internal/img_lld.h>
#include <coinfold/conversions/layout.h>
#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/internal/out_of_memory.h>
#include <coinfold/runtime/io_exceptions.h>

namespace coinfold::money {

namespace {

// The image laid out once into to when it fits there, giving its length; 0, with nothing
// written, when it does not. Its length comes from the value's digit count and the layout.
template <class Int, auto image_length, auto set_image>
std::size_t text_into(std::span<char> to, Int count, int scale, int fore, int aft, int exp) {
  // When the layout alone leaves room for any value, the image is not measured.
  const auto room = static_cast<std::int64_t>(to.size());
  if (decimal::layout{fore, aft, exp}.bound(scale) > room &&
      image_length(count, scale, fore, aft, exp) > room)
    return 0;
  int p = 0;
  set_image(count, to.data(), p, scale, fore, aft, exp);
  return static_cast<std::size_t>(p);
}

// The string is made once with the image's exact length, worked out from the value's digit
// count and the layout, and the image is laid out straight into it: no buffer and no copy. A
// money text is short enough to stay inside the string, off the heap.
template <class Int, auto image_length, auto set_image>
std::string text(Int count, int scale, int fore, int aft, int exp) {
  const auto n = static_cast<std::size_t>(image_length(count, scale, fore, aft, exp));
  std::string s =
      runtime::allocating("out of memory for an image", [&] { return std::string(n, '\0'); });
  int p = 0;
  set_image(count, s.data(), p, scale, fore, aft, exp);
  return s;
}

// data_error "a-tideio:90 instantiated at <file>:<line>", as the string
// input of a decimal type whose instance is declared there.
[[noreturn]] void out_of_range(site instance) {
  runtime::message_text message;
  message.instantiated_at("a-tideio:90").append(instance.file).append(":").append(instance.line);
  runtime::raise_exception_always(&runtime::data_error, message.view());
}

// The string input of one literal, then the rest of the text, then the
// range: a text that is not one literal fails as such whatever its value.
template <class Int, auto gets>
Int parse_literal(std::string_view text, int scale, Int first, Int last, site instance) {
  int end = -1;
  Int count;
  try {
    count = gets(text, end, scale);
  } catch (const runtime::failure& f) {
    if (f.id() != &runtime::constraint_error) throw;
    out_of_range(instance);
  }
  for (std::size_t i = static_cast<std::size_t>(end) + 1; i < text.size(); ++i) {
    if (!decimal::is_blank(static_cast<unsigned char>(text[i])))
      runtime::raise_exception_always(&runtime::data_error, "a-tigeau:64");
  }
  if (count < first || count > last) out_of_range(instance);
  return count;
}

}  // namespace

namespace detail {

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

}  // namespace detail

std::int32_t parse_count(std::string_view text, int scale, std::int32_t first, std::int32_t last,
                         site instance) {
  return parse_literal<std::int32_t, decimal::gets_dec>(text, scale, first, last, instance);
}

std::int64_t parse_count(std::string_view text, int scale, std::int64_t first, std::int64_t last,
                         site instance) {
  return parse_literal<std::int64_t, decimal::gets_lld>(text, scale, first, last, instance);
}

std::string decimal_text(std::int32_t count, int scale, int fore, int aft, int exp) {
  return text<std::int32_t, decimal::image_length_decimal, decimal::set_image_decimal>(
      count, scale, fore, aft, exp);
}

std::string decimal_text(std::int64_t count, int scale, int fore, int aft, int exp) {
  return text<std::int64_t, decimal::image_length_long_long_decimal,
              decimal::set_image_long_long_decimal>(count, scale, fore, aft, exp);
}

std::size_t decimal_text(std::span<char> to, std::int32_t count, int scale, int fore, int aft,
                         int exp) {
  return text_into<std::int32_t, decimal::image_length_decimal, decimal::set_image_decimal>(
      to, count, scale, fore, aft, exp);
}

std::size_t decimal_text(std::span<char> to, std::int64_t count, int scale, int fore, int aft,
                         int exp) {
  return text_into<std::int64_t, decimal::image_length_long_long_decimal,
                   decimal::set_image_long_long_decimal>(to, count, scale, fore, aft, exp);
}

}  // namespace coinfold::money
