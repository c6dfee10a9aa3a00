#include <coinfold/decimal/float_aux.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <coinfold/conversions/characters.h>
#include <coinfold/conversions/powers_of_ten.h>
#include <coinfold/decimal/generic_aux.h>
#include <coinfold/runtime/file_services.h>
#include <coinfold/text_io/text_io.h>

namespace coinfold::decimal {

namespace {

using text_io::text_afcb;

// The run of characters that the loader below takes from [q, end), found
// without touching the stream. False when the run may go on past end (so
// that only the stream can decide) or when the text needs the slow path's
// bookkeeping: a page terminator, or a field longer than room.
class literal_matcher {
 public:
  literal_matcher(const char* q, const char* end) : q_(q), end_(end) {}

  // One of c1, c2 next: take it.
  bool take(char c1, char c2) {
    if (q_ == end_) return fail();
    if (*q_ != c1 && *q_ != c2) return false;
    ++q_;
    return true;
  }
  bool take(char c) { return take(c, c); }

  template <bool extended>
  bool digits() {
    if (q_ == end_) return fail();
    if (!is_digit<extended>(*q_)) return false;
    for (;;) {
      do {
        if (++q_ == end_) return fail();
      } while (is_digit<extended>(*q_));
      // One underscore after a digit is taken; what follows it decides
      // whether the run goes on.
      if (*q_ != '_') return true;
      if (++q_ == end_) return fail();
      if (!is_digit<extended>(*q_)) return true;
    }
  }

  // The steps of load_real after the skip.
  void run() {
    take('+', '-');
    if (take('.')) {
      if (!digits<false>()) return;
    } else {
      if (!digits<false>()) return;
      if (take('#', ':')) {
        if (take('.')) {
          digits<true>();
        } else {
          digits<true>();
          if (take('.')) digits<true>();
        }
        take('#', ':');
      } else if (take('.')) {
        digits<false>();
      }
    }
    if (take('E', 'e')) {
      take('+', '-');
      digits<false>();
    }
  }

  bool complete() const { return !failed_; }
  const char* at() const { return q_; }

 private:
  template <bool extended>
  static bool is_digit(char c) {
    return extended ? is_extended_digit(c) : decimal::is_digit(c);
  }
  // Ran out of buffered text: every later step fails too, and the result is
  // not used.
  bool fail() {
    failed_ = true;
    q_ = end_;
    return false;
  }

  const char* q_;
  const char* end_;
  bool failed_ = false;
};

// The value at scale of a plain decimal numeral at q ([sign] digits [point
// [digits]] or [sign] point digits) that the loader takes whole and the scan
// reads whole, with no more places than scale (zeros that end them aside, as
// the scan ignores them) and at most 18 digits at scale:
// below 10^18, where the scan's value is exact. False for anything else.
// at is then where the numeral ends.
bool plain_value(const char* q, const char* end, std::int32_t scale, std::int64_t& value,
                 const char*& at) {
  if (scale < 0 || scale > 18) return false;
  const bool minus = q != end && *q == '-';
  if (q != end && (*q == '-' || *q == '+')) ++q;
  std::uint64_t n = 0;
  int digits = 0;
  while (q != end && static_cast<unsigned char>(*q - '0') <= 9) {
    n = n * 10 + static_cast<unsigned char>(*q - '0');
    ++q;
    if (++digits > 18) return false;
  }
  if (q == end) return false;
  int places = 0;  // not counting the zeros that end the places
  if (*q == '.') {
    ++q;
    int zeros = 0;  // the zeros not yet applied
    const char* const first_place = q;
    while (q != end && static_cast<unsigned char>(*q - '0') <= 9) {
      const unsigned d = static_cast<unsigned char>(*q - '0');
      ++q;
      if (d == 0) {
        ++zeros;
        continue;
      }
      places += zeros + 1;
      digits += zeros + 1;
      if (digits > 18) return false;
      n = n * powers_of_ten[static_cast<std::size_t>(zeros) + 1] + d;
      zeros = 0;
    }
    if (q == end || digits == 0) return false;
    // What the loader would take next: an exponent, or an underscore
    // after a digit.
    if (*q == 'E' || *q == 'e' || (q != first_place && *q == '_')) return false;
  } else {
    if (digits == 0) return false;
    if (*q == '_' || *q == '#' || *q == ':' || *q == 'E' || *q == 'e') return false;
  }
  if (places > scale || digits + (scale - places) > 18) return false;
  const auto v =
      static_cast<std::int64_t>(n * powers_of_ten[static_cast<std::size_t>(scale - places)]);
  value = minus ? -v : v;
  at = q;
  return true;
}

// load_real over the characters that the stream already holds, when they
// decide the whole field: the same characters are taken, with the same
// column and line counts, and nothing is read or pushed back. False, with
// nothing changed, when the slow path must decide.
bool load_buffered(text_afcb* file, std::span<char> buf, int& ptr, std::int32_t scale, bool& plain,
                   std::int64_t& value) {
  if (!file || file->before_lm || file->mode == text_io::out_file ||
      file->mode == text_io::append_file)
    return false;
  if (runtime::host::buffered_begin(file->stream) == runtime::host::buffered_end(file->stream)) {
    // An empty buffer is filled by one read and a push-back of what it gave.
    // That read is the first read of the skip, and a failure of it is the
    // skip's: text_io::getc reports it, as the skip's get would.
    const int ch = text_io::getc(file);
    if (ch == EOF || runtime::host::unget_byte(ch, file->stream) == EOF) return false;
  }
  const char* const begin = runtime::host::buffered_begin(file->stream);
  const char* const end = runtime::host::buffered_end(file->stream);
  const char* q = begin;
  text_io::count col = file->col;
  text_io::count lines = 0;
  // The skip: blanks and line terminators. A count that would pass
  // count_last is left to the character steps, which fail on it.
  for (;; ++q) {
    if (q == end) return false;
    if (*q == text_io::LM) {
      if (lines == text_io::count_last - file->line) return false;
      ++lines;
      col = 1;
    } else if (is_blank(static_cast<unsigned char>(*q))) {
      if (col == text_io::count_last) return false;
      ++col;
    } else {
      break;
    }
  }
  if (*q == text_io::PM) return false;
  const char* stop = nullptr;
  plain = plain_value(q, end, scale, value, stop);
  if (!plain) {
    literal_matcher m(q, end);
    m.run();
    if (!m.complete()) return false;
    stop = m.at();
  }
  const auto n = static_cast<std::size_t>(stop - q);
  if (ptr + 1 + static_cast<long long>(n) > static_cast<long long>(buf.size()) ||
      col > text_io::count_last - static_cast<text_io::count>(n))
    return false;
  // A short field is copied as one block of 16: the bytes past it land in
  // the buffer beyond the field, which nothing reads.
  constexpr std::size_t block = 16;
  if (n <= block && static_cast<std::size_t>(end - q) >= block &&
      static_cast<std::size_t>(ptr + 1) + block <= buf.size())
    std::memcpy(buf.data() + ptr + 1, q, block);
  else
    std::memcpy(buf.data() + ptr + 1, q, n);
  ptr += static_cast<int>(n);
  file->col = col + static_cast<text_io::count>(n);
  file->line += lines;
  runtime::host::skip_buffered(file->stream, static_cast<std::size_t>(stop - begin));
  return true;
}

// The loader's character steps.
void load_characters(text_afcb* file, std::span<char> buf, int& ptr);

}  // namespace

bool load_real_value(text_afcb* file, std::span<char> buf, int& ptr, std::int32_t scale,
                     std::int64_t& value) {
  bool plain = false;
  if (load_buffered(file, buf, ptr, scale, plain, value)) return plain;
  load_characters(file, buf, ptr);
  return false;
}

void load_real(text_afcb* file, std::span<char> buf, int& ptr) {
  bool plain;
  std::int64_t value;
  if (load_buffered(file, buf, ptr, -1, plain, value)) return;
  load_characters(file, buf, ptr);
}

namespace {

void load_characters(text_afcb* file, std::span<char> buf, int& ptr) {
  bool loaded;
  load_skip(file);
  load(file, buf, ptr, '+', '-');
  load(file, buf, ptr, '.', loaded);
  if (loaded) {
    load_digits(file, buf, ptr, loaded);
    if (!loaded) return;
  } else {
    load_digits(file, buf, ptr, loaded);
    if (!loaded) return;
    load(file, buf, ptr, '#', ':', loaded);
    if (loaded) {
      load(file, buf, ptr, '.', loaded);
      if (loaded) {
        load_extended_digits(file, buf, ptr);
      } else {
        load_extended_digits(file, buf, ptr);
        load(file, buf, ptr, '.', loaded);
        if (loaded) load_extended_digits(file, buf, ptr);
      }
      load(file, buf, ptr, '#', ':');
    } else {
      load(file, buf, ptr, '.', loaded);
      if (loaded) load_digits(file, buf, ptr);
    }
  }
  load(file, buf, ptr, 'E', 'e', loaded);
  if (loaded) {
    load(file, buf, ptr, '+', '-');
    load_digits(file, buf, ptr);
  }
}

}  // namespace

}  // namespace coinfold::decimal
