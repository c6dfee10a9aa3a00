#include <coinfold/decimal/decimal_aux.h>

#include <algorithm>
#include <climits>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include <coinfold/conversions/internal/img_dec.h>
#include <coinfold/conversions/internal/img_lld.h>
#include <coinfold/conversions/internal/plain_literal.h>
#include <coinfold/conversions/internal/val_dec.h>
#include <coinfold/conversions/internal/val_lld.h>
#include <coinfold/conversions/layout.h>
#include <coinfold/decimal/internal/float_aux.h>
#include <coinfold/decimal/internal/generic_aux.h>
#include <coinfold/decimal/internal/plain_field.h>
#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/internal/float_control.h>
#include <coinfold/runtime/internal/out_of_memory.h>
#include <coinfold/runtime/io_exceptions.h>
#include <coinfold/text_io/internal/field_access.h>

namespace coinfold::decimal {

namespace {

// Holds every image with Fore, Aft and Exp up to 255 and a Scale above -480:
// the longest such plain image is 256 + 1 + 255 characters before the Scale
// adds zeros, the longest exponent form 255 + 1 + 255 + 2 + 254.
constexpr long long work_size = 768;

// The image of a 32-bit item through the inline image path, the 64-bit image through its own
// routine.
[[gnu::always_inline]] inline void set_image(std::int32_t v, char* s, int& p, int scale, int fore,
                                             int aft, int exp) {
  set_image_decimal(v, s, p, scale, fore, aft, exp);
}
inline void set_image(std::int64_t v, char* s, int& p, int scale, int fore, int aft, int exp) {
  set_image_long_long_decimal(v, s, p, scale, fore, aft, exp);
}

// The image laid out into a buffer on the stack and handed on as one field, through the field
// checks, so that nothing reaches the file before they have passed: its length is known only
// when it is written. Out of line, so that its buffer and its calls cost the path through the
// stream's buffer nothing.
template <class Int, auto image_length>
[[gnu::noinline]] void put_checked(text_io::text_afcb* file, Int item, int fore, int aft, int exp,
                                   std::int32_t scale) {
  int p = 0;
  if (layout{fore, aft, exp}.bound(scale) <= work_size) {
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

// On an open output file with unbounded lines that no other thread shares, where the column
// has room for the longest image of the layout and so has the stream's buffer, a field has
// nothing to check: the image is laid out in the buffer itself, as many putc calls would
// store it. Any other field goes through the checks.
template <class Int, auto image_length>
[[gnu::always_inline]] inline void put_image(text_io::text_afcb* file, Int item, int fore, int aft,
                                             int exp, std::int32_t scale) {
  const std::int64_t bound = layout{fore, aft, exp}.loose_bound(scale);
  const text_io::output_run run = text_io::open_output_run(file, bound);
  if (run.begin != run.end) [[likely]] {
    int p = 0;
    set_image(item, run.begin, p, scale, fore, aft, exp);
    text_io::commit_output_run(file, static_cast<std::size_t>(p));
    return;
  }
  put_checked<Int, image_length>(file, item, fore, aft, exp, scale);
}

// Runs load, which takes one field through in. A read that fails on the way
// is the field's failure, and what the field had taken goes back to the file
// first, with the counters as they were: a field is never read in two
// parts, so the next read after the failure reads the same field whole.
template <class Load>
[[gnu::always_inline]] inline auto load_field(text_io::field_reading& in, Load&& load) {
  try {
    return load();
  } catch (const runtime::failure& f) {
    if (f.id() == &runtime::device_error) in.undo();
    throw;
  }
}

template <class Int, auto scan>
Int get_field(text_io::text_afcb* file, int width, std::int32_t scale) {
  char buf[field_last];
  int stop = -1;
  int ptr = 0;
  if (width > 0) {
    text_io::field_reading in(file);
    load_field(in, [&] { load_width(in, width, buf, stop); });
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
    text_io::field_reading in(file);
    if (load_field(in, [&] {
          return load_real_value(in, buf, stop, scale, std::numeric_limits<Int>::min(),
                                 std::numeric_limits<Int>::max(), value);
        })) {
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

}  // namespace

std::int32_t get_dec(text_io::text_afcb* file, field width, std::int32_t scale) {
  return get_field<std::int32_t, scan_decimal>(file, width, scale);
}

std::int64_t get_lld(text_io::text_afcb* file, field width, std::int32_t scale) {
  return get_field<std::int64_t, scan_long_long_decimal>(file, width, scale);
}

void put_dec(text_io::text_afcb* file, std::int32_t item, field fore, field aft, field exp,
             std::int32_t scale) {
  put_image<std::int32_t, image_length_decimal>(file, item, fore, aft, exp, scale);
}

void put_lld(text_io::text_afcb* file, std::int64_t item, field fore, field aft, field exp,
             std::int32_t scale) {
  put_image<std::int64_t, image_length_long_long_decimal>(file, item, fore, aft, exp, scale);
}

}  // namespace coinfold::decimal
