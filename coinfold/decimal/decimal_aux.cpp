#include <coinfold/decimal/decimal_aux.h>

#include <algorithm>
#include <climits>
#include <limits>
#include <string>
#include <string_view>

#include <coinfold/conversions/img_dec.h>
#include <coinfold/conversions/img_lld.h>
#include <coinfold/conversions/plain_literal.h>
#include <coinfold/conversions/val_dec.h>
#include <coinfold/conversions/val_lld.h>
#include <coinfold/decimal/float_aux.h>
#include <coinfold/decimal/generic_aux.h>
#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/float_control.h>
#include <coinfold/runtime/io_exceptions.h>
#include <coinfold/runtime/out_of_memory.h>

namespace coinfold::decimal {

namespace {

// Holds every image with Fore, Aft and Exp up to 255 and a Scale above -480:
// the longest such plain image is 256 + 1 + 255 characters before the Scale
// adds zeros, the longest exponent form 255 + 1 + 255 + 2 + 254.
constexpr long long work_size = 768;

// A bound on the image length from the layout alone, for any value of up to 64 bits: at most
// 20 digits before the point (a carry included) and the sign, more for a negative Scale; at
// most 10 exponent digits.
constexpr long long image_bound(int fore, int aft, int exp, std::int32_t scale) {
  const long long f = fore;
  const long long a = aft > 1 ? aft : 1;
  if (exp > 0) return (f > 2 ? f : 2) + 1 + a + 2 + (exp - 1 > 10 ? exp - 1 : 10);
  const long long whole = 21 + (scale < 0 ? -static_cast<long long>(scale) : 0);
  return (f > whole ? f : whole) + 1 + a;
}

// The image of a 32-bit item through the inline image path, called directly so that a layout
// known at the call is compiled into it; the 64-bit image through its own routine.
[[gnu::always_inline]] inline void set_image(std::int32_t v, char* s, int& p, int scale, int fore,
                                             int aft, int exp) {
  set_image_decimal(v, s, p, scale, fore, aft, exp);
}
inline void set_image(std::int64_t v, char* s, int& p, int scale, int fore, int aft, int exp) {
  set_image_long_long_decimal(v, s, p, scale, fore, aft, exp);
}

// The image is laid out once, into a buffer on the stack, and handed on as one field: its
// length is known only when it is written, and nothing reaches the file before the field
// checks have passed.
template <class Int, auto image_length>
[[gnu::always_inline]] inline void put_image(text_io::text_afcb* file, Int item, int fore, int aft,
                                             int exp, std::int32_t scale) {
  int p = 0;
  if (image_bound(fore, aft, exp, scale) <= work_size) {
    char work[work_size];
    set_image(item, work, p, scale, fore, aft, exp);
    put_item(file, std::string_view(work, static_cast<std::size_t>(p)));
    return;
  }
  // Only a Scale far below zero or a layout far beyond the field range gets here: the image
  // is written whole from a buffer of its own size.
  const long long n = image_length(item, scale, fore, aft, exp);
  std::string image = runtime::allocating(
      "out of memory for an image", [&] { return std::string(static_cast<std::size_t>(n), '\0'); });
  set_image(item, image.data(), p, scale, fore, aft, exp);
  put_item(file, image);
}

template <class Int, auto image_length, auto set_image>
void puts_image(std::span<char> to, Int item, int aft, int exp, std::int32_t scale,
                const char* no_room, const char* too_long) {
  const auto length = static_cast<long long>(to.size());
  const long long a = std::max(1, aft);
  const long long fore = exp > 0 ? length - a - exp - 2 : length - a - 1;
  if (fore < 1) runtime::raise_exception_always(&runtime::layout_error, no_room);
  // The length is known before anything is written, so the image goes
  // straight into the target and a failure leaves the target as it was.
  if (fore > INT_MAX || image_length(item, scale, static_cast<int>(fore), aft, exp) > length)
    runtime::raise_exception_always(&runtime::layout_error, too_long);
  int p = 0;
  set_image(item, to.data(), p, scale, static_cast<int>(fore), aft, exp);
}

template <class Int, auto scan>
Int get_field(text_io::text_afcb* file, int width, std::int32_t scale) {
  char buf[field_last];
  int stop = -1;
  int ptr = 0;
  if (width > 0) {
    load_width(file, width, buf, stop);
    // A field with nothing but blanks, or with nothing at all because it
    // began at a line terminator or at the end of the file, is scanned from
    // past its end: that is the scan's constraint_error "s-valuti:224
    // explicit raise", the same failure as a free-format field that loaded
    // nothing, and not end_error, since the file may well go on.
    while (ptr <= stop && is_blank(static_cast<unsigned char>(buf[ptr]))) ++ptr;
  } else {
    std::int64_t value;
    if (take_plain_field(file, sizeof buf, scale, std::numeric_limits<Int>::min(),
                         std::numeric_limits<Int>::max(), value)) [[likely]]
      return plain::reset_control(static_cast<Int>(value));
    if (load_real_value(file, buf, stop, scale, std::numeric_limits<Int>::min(),
                        std::numeric_limits<Int>::max(), value)) {
      // The scan would give the same value, and leave the control word in
      // the reset state.
      return plain::reset_control(static_cast<Int>(value));
    }
    // More characters than the buffer holds: the literal cannot be read
    // whole, so it is reported like one with characters left over.
    if (stop >= field_last) runtime::raise_exception_always(&runtime::data_error, "a-tigeau:59");
  }
  const Int item =
      scan(std::string_view(buf, static_cast<std::size_t>(stop + 1)), ptr, stop, scale);
  check_end_of_field(std::span<const char>(buf, static_cast<std::size_t>(stop + 1)), stop, ptr,
                     width);
  return item;
}

template <class Int, auto scan>
Int gets_field(std::string_view from, int& last, std::int32_t scale, const char* bad) {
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
    item = scan(from, pos, max, scale);
  } catch (const runtime::failure& f) {
    if (f.id() != &runtime::constraint_error) throw;
    last = pos - 1;
    runtime::raise_exception_always(&runtime::data_error, bad);
  }
  last = pos - 1;
  return item;
}

}  // namespace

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

std::int32_t get_dec(text_io::text_afcb* file, field width, std::int32_t scale) {
  return get_field<std::int32_t, scan_decimal>(file, width, scale);
}

std::int64_t get_lld(text_io::text_afcb* file, field width, std::int32_t scale) {
  return get_field<std::int64_t, scan_long_long_decimal>(file, width, scale);
}

std::int32_t gets_dec(std::string_view from, int& last, std::int32_t scale) {
  return gets_field<std::int32_t, scan_decimal>(from, last, scale, "a-tideau:121");
}

std::int64_t gets_lld(std::string_view from, int& last, std::int32_t scale) {
  return gets_field<std::int64_t, scan_long_long_decimal>(from, last, scale, "a-tideau:145");
}

void put_dec(text_io::text_afcb* file, std::int32_t item, field fore, field aft, field exp,
             std::int32_t scale) {
  // The layout that every amount of the money program is printed with gets its own copy of
  // the path, compiled for those widths; every other layout takes them at run time.
  if (fore == 10 && aft == 4 && exp == 0 && scale == 2) {
    put_image<std::int32_t, image_length_decimal>(file, item, 10, 4, 0, 2);
    return;
  }
  put_image<std::int32_t, image_length_decimal>(file, item, fore, aft, exp, scale);
}

void put_lld(text_io::text_afcb* file, std::int64_t item, field fore, field aft, field exp,
             std::int32_t scale) {
  put_image<std::int64_t, image_length_long_long_decimal>(file, item, fore, aft, exp, scale);
}

void puts_dec(std::span<char> to, std::int32_t item, field aft, field exp, std::int32_t scale) {
  puts_image<std::int32_t, image_length_decimal, set_image_decimal>(to, item, aft, exp, scale,
                                                                    "a-tideau:211", "a-tideau:217");
}

void puts_lld(std::span<char> to, std::int64_t item, field aft, field exp, std::int32_t scale) {
  puts_image<std::int64_t, image_length_long_long_decimal, set_image_long_long_decimal>(
      to, item, aft, exp, scale, "a-tideau:246", "a-tideau:252");
}

}  // namespace coinfold::decimal
