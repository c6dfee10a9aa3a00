/*
 * Forwards floating-point control to the platform layer, including the read and the checked reset
 * that x86-64 has inline.
 */
#include <coinfold/runtime/internal/float_control.h>

#include <coinfold/runtime/platform/process.h>

namespace coinfold::runtime {

void reset_float_control_fully() noexcept {
  platform::reset_float_control();
}

void set_float_control(std::uint16_t word) noexcept {
  platform::set_float_control(word);
}

#if !defined(__x86_64__)
std::uint16_t float_control() noexcept {
  return platform::float_control();
}

// Unlike the inline form, this calls the platform without comparing state first.
void reset_float_control() noexcept {
  platform::reset_float_control();
}
#endif

}  // namespace coinfold::runtime
