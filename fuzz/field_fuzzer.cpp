// Reads decimal fields from arbitrary file contents with an arbitrary width:
// no crash, no store outside the work buffer (the bytes around it are
// poisoned), every outcome a value or one of the field input's failures, and
// for a file holding one plain literal, get from the file and get from the
// same text as a string agree on the value and on the failure. A buffered
// and an unbuffered stream (character steps only) give the same outcome,
// column, line, page and rest of the file, on a real regular file (where a
// 12 ends a page) and on a pipe. Some inputs start page, line or column a
// few steps below count_last; no counter ever leaves 1 .. count_last.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <coinfold/conversions/internal/val_dec.h>
#include <coinfold/decimal/decimal_aux.h>
#include <coinfold/decimal/internal/float_aux.h>
#include <coinfold/decimal/internal/generic_aux.h>
#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/io_exceptions.h>
#include <coinfold/text_io/internal/field_access.h>
#include <coinfold/text_io/text_io.h>
#include "fuzz/fuzz_input.h"
#include "fuzz/poison.h"

using namespace coinfold;

namespace {

namespace tio = text_io;
namespace rt = runtime;

enum class source { regular, pipe };

// Where the counters start: bits 0, 1 and 2 of start put page, line and
// column (bits 3 .. 5) steps below count_last; otherwise they start at 1.
struct start_at {
  int bits = 0;
  void place(tio::text_afcb* f) const {
    const tio::count near = tio::count_last - ((bits >> 3) & 7);
    if (bits & 1) f->page = near;
    if (bits & 2) f->line = near;
    if (bits & 4) f->col = near;
  }
};

bool in_range(const tio::text_afcb* f) {
  for (tio::count n : {f->page, f->line, f->col})
    if (n < 1 || n > tio::count_last) return false;
  return true;
}

// The contents as an input text file, over a real regular file in memory
// (memfd) or over a pipe that holds all of it.
class memory_file {
 public:
  explicit memory_file(std::string_view contents, source kind = source::regular,
                       bool unbuffered = false, start_at start = {}) {
    int fd;
    if (kind == source::regular) {
      fd = ::memfd_create("field", 0);
      fuzz::require(fd >= 0);
      write_all(fd, contents);
      fuzz::require(::lseek(fd, 0, SEEK_SET) == 0);
    } else {
      int fds[2];
      fuzz::require(::pipe(fds) == 0);
      write_all(fds[1], contents);
      ::close(fds[1]);
      fd = fds[0];
    }
    std::FILE* s = ::fdopen(fd, "r");
    fuzz::require(s != nullptr);
    if (unbuffered) std::setvbuf(s, nullptr, _IONBF, 0);
    tio::open(file, tio::in_file, s);
    fuzz::require(file->is_regular_file == (kind == source::regular));
    start.place(file);
  }
  ~memory_file() { tio::close(file); }
  bool at_end() { return std::fgetc(file->stream) == EOF; }
  std::string rest() {
    std::string r;
    for (int ch; (ch = std::fgetc(file->stream)) != EOF;) r.push_back(static_cast<char>(ch));
    return r;
  }

  tio::text_afcb* file = nullptr;

 private:
  static void write_all(int fd, std::string_view bytes) {
    fuzz::require(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
  }
};

// What a pipe holds without a reader.
constexpr std::size_t pipe_room = 65536;

struct result {
  bool ok = false;
  std::int64_t value = 0;
  rt::exception_id id = nullptr;
  std::string message;
};

bool known(const result& r) {
  const std::string_view m = r.message;
  if (r.id == &rt::constraint_error) return fuzz::known_message(m);
  if (r.id == &rt::data_error)
    return m == "a-tigeau:59" || m == "a-tigeau:64" || m == "a-tideau:121" || m == "a-tideau:145";
  if (r.id == &rt::end_error) return m == "a-textio:409" || m == "a-tigeau:452";
  if (r.id == &rt::layout_error) return m == "count overflow";
  return false;
}

template <class F>
result attempt(F&& f) {
  result r;
  try {
    r.value = f();
    r.ok = true;
  } catch (const rt::failure& e) {
    r.id = e.id();
    r.message = rt::exception_message(rt::current_occurrence());
    if (!known(r)) std::abort();
  }
  return r;
}

// A loader run into a buffer of 255 with poisoned bytes on both sides.
template <class Load>
void check_loader(std::string_view contents, start_at start, Load&& load) {
  constexpr std::size_t pad = 64;
  alignas(64) static char area[pad + decimal::field_last + pad];
  char* const buf = area + pad;
  ASAN_POISON_MEMORY_REGION(area, pad);
  ASAN_POISON_MEMORY_REGION(buf + decimal::field_last, pad);
  memory_file in(contents, source::regular, false, start);
  int ptr = -1;
  try {
    tio::field_reading reading(in.file);
    load(reading, std::span<char>(buf, decimal::field_last), ptr);
  } catch (const rt::failure& e) {
    if (e.id() != &rt::end_error && e.id() != &rt::layout_error) std::abort();
  }
  ASAN_UNPOISON_MEMORY_REGION(area, sizeof area);
  fuzz::require(ptr >= -1 && ptr <= decimal::field_last);
  fuzz::require(in_range(in.file));
}

bool literal_char(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') ||
         std::strchr("+-.#:_", c) != nullptr;
}

// Leading spaces, then a run of characters that a literal may hold.
bool plain(std::string_view text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return false;
  for (; i < text.size(); ++i)
    if (!literal_char(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

void check_plain(std::string_view text, std::int32_t scale) {
  memory_file in(text);
  const result file = attempt([&] { return decimal::get_dec(in.file, 0, scale); });
  // Only a literal that the loader took whole and that fits the buffer
  // is compared.
  if (!in.at_end() || text.size() - text.find_first_not_of(' ') > decimal::field_last) return;
  int last = -99;
  const result string = attempt([&] { return decimal::gets_dec(text, last, scale); });
  const int end = static_cast<int>(text.size()) - 1;
  if (string.ok && last == end) {
    fuzz::require(file.ok && file.value == string.value);
  } else if (string.ok) {
    // The string form ignores what follows its literal; the file form
    // finds the loaded characters left over.
    fuzz::require(!file.ok && file.id == &rt::data_error && file.message == "a-tigeau:59");
  } else {
    fuzz::require(string.id == &rt::data_error && string.message == "a-tideau:121");
    fuzz::require(!file.ok && file.id == &rt::constraint_error);
    // The same scan over the same characters fails the same way.
    int p = 0;
    const result scan = attempt([&] { return decimal::scan_decimal(text, p, end, scale); });
    fuzz::require(!scan.ok && scan.message == file.message);
  }
}

}  // namespace

// The first byte is the width, the second the scale, the third where the
// counters start (start_at); the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int width = data[0];
  const std::int32_t scale = static_cast<std::int8_t>(data[1]) % 8;
  const start_at start{data[2]};
  const std::string_view contents(reinterpret_cast<const char*>(data + 3), size - 3);

  check_loader(contents, start, [](tio::field_reading& f, std::span<char> b, int& p) {
    decimal::load_real(f, b, p);
  });
  check_loader(contents, start, [width](tio::field_reading& f, std::span<char> b, int& p) {
    decimal::load_width(f, width, b, p);
  });
  for (source kind : {source::regular, source::pipe}) {
    if (kind == source::pipe && contents.size() > pipe_room) continue;
    memory_file in(contents, kind, false, start);
    memory_file slow(contents, kind, true, start);
    for (int i = 0; i < 2; ++i) {
      const result a = attempt([&] { return decimal::get_dec(in.file, width, scale); });
      const result b = attempt([&] { return decimal::get_dec(slow.file, width, scale); });
      fuzz::require(a.ok == b.ok && a.value == b.value && a.id == b.id && a.message == b.message);
      fuzz::require(in.file->col == slow.file->col && in.file->line == slow.file->line &&
                    in.file->page == slow.file->page);
      fuzz::require(in_range(in.file) && in_range(slow.file));
    }
    fuzz::require(in.rest() == slow.rest());
  }
  {
    memory_file in(contents, source::regular, false, start);
    attempt([&] { return decimal::get_lld(in.file, width, scale); });
    fuzz::require(in_range(in.file));
  }
  int last = 0;
  attempt([&] { return decimal::gets_dec(contents, last, scale); });
  attempt([&] { return decimal::gets_lld(contents, last, scale); });
  if (plain(contents)) check_plain(contents, scale);
  return 0;
}
