// Amounts read from text: the string input of one literal and the range of its type.
#include <cstddef>
#include <string_view>

#include <coinfold/conversions/characters.h>
#include <coinfold/conversions/decimal_strings.h>
#include <coinfold/money/dollars.h>
#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/io_exceptions.h>

namespace coinfold::money {

namespace {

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

std::int32_t parse_count(std::string_view text, int scale, std::int32_t first, std::int32_t last,
                         site instance) {
  return parse_literal<std::int32_t, decimal::gets_dec>(text, scale, first, last, instance);
}

std::int64_t parse_count(std::string_view text, int scale, std::int64_t first, std::int64_t last,
                         site instance) {
  return parse_literal<std::int64_t, decimal::gets_lld>(text, scale, first, last, instance);
}

}  // namespace coinfold::money
