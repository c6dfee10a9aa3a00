// The JSON read of arbitrary bytes: a document of one amount for a type the
// first byte chooses, and a whole document parsed with every number kept
// and each of its values read as an amount. Every refusal is data_error,
// never a crash, a wrap or another failure; an accepted amount writes, as a
// number token and as a string, to texts that read back to the same value.
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include <coinfold/money/json.h>
#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/io_exceptions.h>

using namespace coinfold;

namespace {

using word64 = money::fixed_decimal_64<2, -std::numeric_limits<std::int64_t>::max(),
                                       std::numeric_limits<std::int64_t>::max(), 18, 2>;
using fine = money::fixed_decimal_64<9, -1'000'000'000'000, 1'000'000'000'000, 5, 9>;
using hundreds = money::fixed_decimal<-2, 0, 1000, 8, 1>;

void require(bool condition) {
  if (!condition) std::abort();
}

template <class F>
void refused_by_name(F&& f) {
  try {
    f();
  } catch (const runtime::failure& e) {
    require(e.id() == &runtime::data_error);
  }
}

template <class T>
void read_one(std::string_view text) {
  refused_by_name([&] {
    const T x = money::json::read<T>(text);
    require(money::json::read<T>(money::json::text(x, money::json::form::number)) == x);
    require(money::json::read<T>(money::json::text(x)) == x);
  });
}

template <class T>
void read_values(const nlohmann::json& v, int depth) {
  if (depth > 64) return;
  if (v.is_array() || v.is_object()) {
    for (const auto& e : v) read_values<T>(e, depth + 1);
    return;
  }
  refused_by_name([&] {
    const T x = money::json::get<T>(v);
    require(money::json::read<T>(money::json::text(x)) == x);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0:
      read_one<money::dollars>(text);
      break;
    case 1:
      read_one<word64>(text);
      break;
    case 2:
      read_one<fine>(text);
      break;
    default:
      read_one<hundreds>(text);
      break;
  }
  refused_by_name([&] { read_values<money::dollars>(money::json::parse(text), 0); });
  return 0;
}
