// The layout width type field, 0 .. 255, checked where a value becomes one.
#pragma once

namespace coinfold::decimal {

// Fails with constraint_error "<unit>:<line> range check failed", the unit
// being the file name without its folders and extension.
[[noreturn]] void field_range_check_failed(const char* file, int line);

// Fore, Aft, Exp and input widths. An int becomes a field at the call that
// passes it, and the range check of that conversion names the caller's file
// and line, so that a bad layout value fails before anything is read or
// written.
class field {
 public:
  // Implicit on purpose: put_dec(file, item, 10, 4, 0, 2) converts at the
  // call, and the defaults of file and line are the caller's (g++ and
  // clang++ alike give a default argument's builtins the call's place).
  constexpr field(int value, const char* file = __builtin_FILE(), int line = __builtin_LINE())
      : value_(value) {
    if (value < 0 || value > 255) field_range_check_failed(file, line);
  }
  constexpr operator int() const noexcept { return value_; }

 private:
  int value_;
};

inline constexpr int field_last = 255;

}  // namespace coinfold::decimal
