#include <coinfold/decimal/decimal_aux.h>

#include <algorithm>
#include <climits>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include <coinfold/conversions/internal/decimal_image.h>
#include <coinfold/conversions/internal/img_dec.h>
#include <coinfold/conversions/internal/img_lld.h>
#include <coinfold/conversions/internal/plain_literal.h>
#include <coinfold/conversions/internal/val_scaled.h>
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

// The image laid out into a buffer on the stack and handed on as one field, through the field
// checks, so that nothing reaches the file before they have passed: its length is known only
// when it is written. Out of line, so that its buffer and its calls cost the path through the
// stream's buffer nothing.
// It takes the three ints, which arrive in three registers, and builds the layout at its entry.
template <class Int>
[[gnu::noinline]] void put_checked(text_io::text_afcb* file, Int item, int fore, int aft, int exp,
                                   std::int32_t scale) {
  const layout l{fore, aft, exp};
  int p = 0;
  if (l.bound(scale) <= work_size) {
    char work[work_size];
    set_image(item, work, p, scale, l);
    put_item(file, std::string_view(work, static_cast<std::size_t>(p)));
    return;
  }
  // Only a Scale far below zero or a layout far beyond the field range gets here: the image
  // is written whole from a buffer of its own size.
  const long long n = image_length(item, scale, l);
  std::string image = runtime::allocating(
      "out of memory for an image", [&] { return std::string(static_cast<std::size_t>(n), '\0'); });
  set_image(item, image.data(), p, scale, l);
  put_item(file, image);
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

}  // namespace

// On an open output file with unbounded lines that no other thread shares, where the column
// has room for the longest image of the layout and so has the stream's buffer, a field has
// nothing to check: the image is laid out in the buffer itself, as many putc calls would
// store it. Any other field goes through the checks.
template <std::signed_integral Int>
void put_decimal(text_io::text_afcb* file, Int item, int fore, int aft, int exp,
                 std::int32_t scale) {
  const layout l{fore, aft, exp};
  const text_io::output_run run = text_io::open_output_run(file, l.loose_bound(scale));
  if (run.begin != run.end) [[likely]] {
    int p = 0;
    set_image(item, run.begin, p, scale, l);
    text_io::commit_output_run(file, static_cast<std::size_t>(p));
    return;
  }
  put_checked<Int>(file, item, fore, aft, exp, scale);
}

template <std::signed_integral Int>
Int get_decimal(text_io::text_afcb* file, int width, std::int32_t scale) {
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
      scan_scaled<Int>(std::string_view(buf, static_cast<std::size_t>(stop + 1)), ptr, stop, scale);
  check_end_of_field(std::span<const char>(buf, static_cast<std::size_t>(stop + 1)), stop, ptr,
                     width);
  return item;
}

template void put_decimal<std::int32_t>(text_io::text_afcb*, std::int32_t, int, int, int,
                                        std::int32_t);
template void put_decimal<std::int64_t>(text_io::text_afcb*, std::int64_t, int, int, int,
                                        std::int32_t);
template std::int32_t get_decimal<std::int32_t>(text_io::text_afcb*, int, std::int32_t);
template std::int64_t get_decimal<std::int64_t>(text_io::text_afcb*, int, std::int32_t);

}  // namespace coinfold::decimal
