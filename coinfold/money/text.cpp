// The images of amounts: apart from the checks and the reading of amounts, so that a program
// that only writes amounts links no scanner.
#include <cstddef>
#include <span>
#include <string>

#include <coinfold/conversions/internal/decimal_image.h>
#include <coinfold/conversions/layout.h>
#include <coinfold/money/dollars.h>
#include <coinfold/runtime/internal/out_of_memory.h>

namespace coinfold::money {

namespace {

// The image laid out once into to when it fits there, giving its length; 0, with nothing
// written, when it does not. Its length comes from the value's digit count and the layout.
template <class Int>
std::size_t text_into(std::span<char> to, Int count, int scale, decimal::layout l) {
  // When the layout alone leaves room for any value, the image is not measured.
  const auto room = static_cast<std::int64_t>(to.size());
  if (l.bound(scale) > room && decimal::image_length(count, scale, l) > room) return 0;
  int p = 0;
  decimal::set_image(count, to.data(), p, scale, l);
  return static_cast<std::size_t>(p);
}

// The string is made once with the image's exact length, worked out from the value's digit
// count and the layout, and the image is laid out straight into it: no buffer and no copy. A
// money text is short enough to stay inside the string, off the heap.
template <class Int>
std::string text(Int count, int scale, decimal::layout l) {
  const auto n = static_cast<std::size_t>(decimal::image_length(count, scale, l));
  std::string s =
      runtime::allocating("out of memory for an image", [&] { return std::string(n, '\0'); });
  int p = 0;
  decimal::set_image(count, s.data(), p, scale, l);
  return s;
}

}  // namespace

std::string decimal_text(std::int32_t count, int scale, int fore, int aft, int exp) {
  return text(count, scale, decimal::layout{fore, aft, exp});
}

std::string decimal_text(std::int64_t count, int scale, int fore, int aft, int exp) {
  return text(count, scale, decimal::layout{fore, aft, exp});
}

std::size_t decimal_text(std::span<char> to, std::int32_t count, int scale, int fore, int aft,
                         int exp) {
  return text_into(to, count, scale, decimal::layout{fore, aft, exp});
}

std::size_t decimal_text(std::span<char> to, std::int64_t count, int scale, int fore, int aft,
                         int exp) {
  return text_into(to, count, scale, decimal::layout{fore, aft, exp});
}

}  // namespace coinfold::money
