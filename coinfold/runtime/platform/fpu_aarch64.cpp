#include <cfenv>
#include <cstdint>

#include <coinfold/runtime/platform/process.h>

#if !defined(__aarch64__)
#error "this unit is the floating-point control of aarch64"
#endif

// There is no x87 here: the decimal scanners compute in the software extended
// format, which rounds as the word 0x037F says whatever the FPCR holds. The
// word is kept only so that it reads back as it was set; nothing loads it.
namespace coinfold::runtime::platform {

namespace {
constexpr std::uint16_t reset_word = 0x037F;
std::uint16_t current_word = reset_word;
}  // namespace

std::uint16_t float_control() noexcept {
  return current_word;
}

void set_float_control(std::uint16_t word) noexcept {
  current_word = word;
}

void init_float() noexcept {
  std::fesetenv(FE_DFL_ENV);
  current_word = reset_word;
}

void reset_float_control() noexcept {
  current_word = reset_word;
}

}  // namespace coinfold::runtime::platform
