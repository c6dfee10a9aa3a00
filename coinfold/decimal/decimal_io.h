// Text input and output of a decimal fixed-point type: one instance per type.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include <coinfold/decimal/decimal_aux.h>
#include <coinfold/runtime/failure.h>
#include <coinfold/runtime/io_exceptions.h>
#include <coinfold/text_io/text_io.h>

namespace coinfold::decimal {

// A type whose values are counts of units of 10^-scale, with the layout it
// needs (money::fixed_decimal is one).
template <class T>
concept decimal_fixed_point = requires(const T t) {
  { T::scale } -> std::convertible_to<std::int32_t>;
  { T::fore } -> std::convertible_to<field>;
  { T::aft } -> std::convertible_to<field>;
  { t.count() } -> std::signed_integral;
};

// A site of a checked store: a unit name and a line.
struct store_site {
  const char* file;
  int line;
};

// Such a type that can be read: T::from_count(count, {file, line}) gives
// the value of a count, range-checked through rcheck_12 at that site.
template <class T>
concept readable_decimal_fixed_point = decimal_fixed_point<T> &&
    requires(T t, decltype(t.count()) v, store_site where) {
  { T::from_count(v, {where.file, where.line}) } -> std::same_as<T>;
};

template <decimal_fixed_point Num>
class decimal_io {
 public:
  // The defaults are read at each call that leaves a width out.
  field default_fore = Num::fore;
  field default_aft = Num::aft;
  field default_exp = 0;
  static constexpr std::int32_t scale = Num::scale;

  // instance names where the instance is declared, as "file:line"; the
  // messages of a failed get name it.
  explicit constexpr decimal_io(const char* instance) noexcept : instance_(instance) {}
  constexpr const char* instance() const noexcept { return instance_; }

  // Output. A layout value outside 0 .. 255 fails with constraint_error at
  // the call ("<unit>:<line> range check failed"), before anything is
  // written.
  void put(text_io::text_afcb* file, Num item, field fore, field aft, field exp) const {
    put_decimal<count_type>(file, item.count(), fore, aft, exp, scale);
  }
  void put(text_io::text_afcb* file, Num item, field fore, field aft) const {
    put(file, item, fore, aft, default_exp);
  }
  void put(text_io::text_afcb* file, Num item, field fore) const {
    put(file, item, fore, default_aft, default_exp);
  }
  void put(text_io::text_afcb* file, Num item) const {
    put(file, item, default_fore, default_aft, default_exp);
  }

  // To the current output file.
  void put(Num item, field fore, field aft, field exp) const {
    put(text_io::current_out, item, fore, aft, exp);
  }
  void put(Num item, field fore, field aft) const {
    put(text_io::current_out, item, fore, aft, default_exp);
  }
  void put(Num item, field fore) const {
    put(text_io::current_out, item, fore, default_aft, default_exp);
  }
  void put(Num item) const {
    put(text_io::current_out, item, default_fore, default_aft, default_exp);
  }

  // Fills to, right-justified; Fore follows from its length.
  void put(std::span<char> to, Num item, field aft, field exp) const {
    puts_decimal<count_type>(to, item.count(), aft, exp, scale);
  }
  void put(std::span<char> to, Num item, field aft) const { put(to, item, aft, default_exp); }
  void put(std::span<char> to, Num item) const { put(to, item, default_aft, default_exp); }

  // Input. Reads one field from file (width 0: free format) into item, whose
  // type's range is checked at "a-tideio:58". A value outside the range, or
  // a text that does not scan as a number, fails with data_error
  // "a-tideio:62 instantiated at <instance>"; every other failure of the
  // field or the file passes unchanged. A failed get leaves item as it was.
  void get(text_io::text_afcb* file, Num& item,
           field width = 0) const requires readable_decimal_fixed_point<Num> {
    item = read_checked([&] { return get_decimal<count_type>(file, width, scale); },
                        {"a-tideio", 58}, "a-tideio:62");
  }

  // From the current input file.
  void get(Num& item, field width = 0) const requires readable_decimal_fixed_point<Num> {
    get(text_io::current_in, item, width);
  }

  // Reads one literal from from, after any blanks, into item, and sets last
  // to the index in from of its last character. Indices count from 0 at
  // from's first character, whatever larger text from is a view of. The
  // range is checked at "a-tideio:86"; a value outside it fails with
  // data_error "a-tideio:90 instantiated at <instance>". Other failures as
  // gets_dec raises them: end_error "a-tigeau:452" for an empty or blank
  // from, data_error "a-tideau:121" ("a-tideau:145" for a 64-bit type) for
  // one that does not begin with a literal. A failed get leaves item and
  // last as they were.
  void get(std::string_view from, Num& item,
           int& last) const requires readable_decimal_fixed_point<Num> {
    int l = last;
    item = read_checked([&] { return gets_decimal<count_type>(from, l, scale); }, {"a-tideio", 86},
                        "a-tideio:90");
    last = l;
  }

 private:
  // The width the count is laid out and read at: 64 bits for a count wider than 32.
  using count_type = std::conditional_t<(sizeof(std::declval<const Num&>().count()) > 4),
                                        std::int64_t, std::int32_t>;

  // The value of the count that read gives, range-checked at check. A constraint_error of the
  // reading or of the check becomes data_error "<fails_at> instantiated at <instance>"; when
  // anything fails, nothing is given back, so that the caller's item stays as it was.
  template <class Read>
  Num read_checked(Read read, store_site check, std::string_view fails_at) const {
    try {
      return Num::from_count(read(), {check.file, check.line});
    } catch (const runtime::failure& f) {
      if (f.id() != &runtime::constraint_error) throw;
      replace_constraint_error(fails_at);
    }
  }

  // data_error "<where> instantiated at <instance>".
  [[noreturn]] void replace_constraint_error(std::string_view where) const {
    runtime::message_text message;
    message.instantiated_at(where).append(instance_);
    runtime::raise_exception_always(&runtime::data_error, message.view());
  }

  const char* instance_;
};

}  // namespace coinfold::decimal
