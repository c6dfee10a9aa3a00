/*
 * Reads and loads the x87 control word with inline assembly, and resets it either together with
 * the whole floating-point environment or alone.
 */
#include <cfenv>
#include <cstdint>

#include <coinfold/runtime/platform/process.h>

#if !defined(__x86_64__) && !defined(__i386__)
#error "the decimal scanners need the x87 floating-point unit"
#endif

namespace coinfold::runtime::platform {

namespace {
constexpr std::uint16_t reset_word = 0x037F;
}

std::uint16_t float_control() noexcept {
  std::uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

// The memory clobber keeps loads and stores from moving across the change.
void set_float_control(std::uint16_t word) noexcept {
  asm volatile("fldcw %0" : : "m"(word) : "memory");
}

void init_float() noexcept {
  // The word is loaded after fesetenv, so it holds whatever control word the library's default
  // environment carries.
  std::fesetenv(FE_DFL_ENV);
  set_float_control(reset_word);
}

void reset_float_control() noexcept {
  if (float_control() != reset_word) set_float_control(reset_word);
}

}  // namespace coinfold::runtime::platform
