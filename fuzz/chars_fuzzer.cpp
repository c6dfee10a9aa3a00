// The strict parse of arbitrary bytes for a type the first byte chooses: a
// refusal leaves the value and names a place inside the text; an accepted
// text is one the literal scan reads to the same value (for counts of up to
// 18 digits) and that to_chars writes back to an equal one; a text outside the range is one the
// literal scan refuses too; parse_strict gives what from_chars gives. The text is a block of
// exactly its size, so a read past last is caught.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <system_error>

#include <coinfold/money/chars.h>
#include <coinfold/money/dollars.h>
#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/io_exceptions.h>

using namespace coinfold;

namespace {

using balance = money::fixed_decimal<3, -1'000'000, 1'000'000, 5, 3>;
using word64 = money::fixed_decimal_64<2, std::numeric_limits<std::int64_t>::min(),
                                       std::numeric_limits<std::int64_t>::max(), 18, 2>;
using hundreds = money::fixed_decimal<-2, 0, 1000, 8, 1>;

void require(bool condition) {
  if (!condition) std::abort();
}

// The value of a literal scan, or false when it raised data_error.
template <class T>
bool literal_scan(std::string_view s, T& x) {
  try {
    x = T::parse(s, money::site{"fuzz", 1});
    return true;
  } catch (const runtime::failure& f) {
    if (f.id() != &runtime::data_error && f.id() != &runtime::end_error) std::abort();
    return false;
  }
}

template <class T>
void check(std::string_view s) {
  const T before = T::from_count(T::last);
  T x = before;
  const auto r = from_chars(s.data(), s.data() + s.size(), x);
  require(r.ptr >= s.data() && r.ptr <= s.data() + s.size());
  bool strict_ok = true;
  T y;
  try {
    y = money::parse_strict<T>(s, money::site{"fuzz", 1});
  } catch (const runtime::failure& f) {
    require(f.id() == &runtime::data_error);
    strict_ok = false;
  }
  require(strict_ok == (r.ec == std::errc{}));
  if (r.ec == std::errc::invalid_argument) {
    require(x == before);
    return;
  }
  require(r.ptr == s.data() + s.size());
  T scanned;
  if (r.ec == std::errc::result_out_of_range) {
    require(x == before && !literal_scan(s, scanned));
    return;
  }
  require(r.ec == std::errc{} && y == x);
  // The literal scan computes in the extended format, whose steps may
  // round a count of 19 digits in its last unit; below that it is exact.
  constexpr std::int64_t exact = 999'999'999'999'999'999;
  if (x.count() >= -exact && x.count() <= exact) require(literal_scan(s, scanned) && scanned == x);
  char text[money::chars_room<T>];
  const auto w = to_chars(text, text + sizeof text, x);
  T back;
  require(w.ec == std::errc{} && from_chars(text, w.ptr, back).ec == std::errc{} && back == x);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t n = size - 1;
  const auto text = std::make_unique<char[]>(n == 0 ? 1 : n);
  if (n > 0) std::memcpy(text.get(), data + 1, n);
  const std::string_view s(text.get(), n);
  switch (data[0] % 4) {
    case 0:
      check<money::dollars>(s);
      break;
    case 1:
      check<balance>(s);
      break;
    case 2:
      check<word64>(s);
      break;
    default:
      check<hundreds>(s);
      break;
  }
  return 0;
}
