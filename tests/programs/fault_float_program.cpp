// Two scans of one text under the real start-up, the 32-bit one and then the
// 64-bit one, with an x87 control word loaded between them as a caller
// would. Arguments: the text, the scale, the control word in hexadecimal.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <coinfold/conversions/internal/val_dec.h>
#include <coinfold/conversions/internal/val_lld.h>
#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/startup.h>

namespace rt = coinfold::runtime;
namespace dec = coinfold::decimal;

namespace {

std::string argument(int n) {
  std::string a(static_cast<std::size_t>(rt::len_arg(n)), '\0');
  rt::fill_arg(a.data(), n);
  return a;
}

void report(const rt::exception_occurrence& x) {
  std::printf("caught %.*s : %.*s\n", static_cast<int>(rt::exception_name(x).size()),
              rt::exception_name(x).data(), static_cast<int>(rt::exception_message(x).size()),
              rt::exception_message(x).data());
}

void scans() {
  const std::string text = argument(1);
  const auto scale = static_cast<std::int32_t>(std::stol(argument(2)));
  const auto control = static_cast<std::uint16_t>(std::stoul(argument(3), nullptr, 16));
  rt::on_others(
      [&] {
        int p = 0;
        std::printf("%d\n", dec::scan_decimal(text, p, static_cast<int>(text.size()) - 1, scale));
      },
      report);
#if defined(__x86_64__)
  asm volatile("fldcw %0" : : "m"(control) : "memory");
#else
  // No x87 to set: the scans compute in software whatever the caller set.
  (void)control;
#endif
  rt::on_others(
      [&] {
        int p = 0;
        const std::int64_t v =
            dec::scan_long_long_decimal(text, p, static_cast<int>(text.size()) - 1, scale);
        std::printf("%lld\n", static_cast<long long>(v));
      },
      report);
}

}  // namespace

int main(int argc, char** argv, char** envp) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  return rt::start(argc, argv, envp, scans);
}
