#include <coinfold/decimal/internal/float_aux.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <coinfold/conversions/characters.h>
#include <coinfold/conversions/internal/plain_literal.h>
#include <coinfold/decimal/internal/generic_aux.h>
#include <coinfold/text_io/internal/field_access.h>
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

// The extent of the field that load_real takes at first, found in the
// stream's buffer: the plain numeral when the one reader decides it (its
// value comes with it), else the run the literal matcher finds. Undecided
// when the buffer ends first, or when the field would not fit room, the
// characters left in the work buffer (the character steps mark that).
struct literal_extent {
  std::int32_t scale;
  std::size_t room;
  plain::plain_numeral numeral{};
  std::size_t readable = 0;  // the characters from the field's start that the buffer holds

  std::size_t operator()(const char* first, const char* last) {
    readable = static_cast<std::size_t>(last - first);
    numeral = plain::read_plain_numeral(first, last, scale);
    std::size_t n;
    if (numeral.outcome == plain::numeral_outcome::read) {
      n = numeral.length;
    } else if (numeral.outcome == plain::numeral_outcome::at_end) {
      return text_io::take_undecided;
    } else {
      literal_matcher m(first, last);
      m.run();
      if (!m.complete()) return text_io::take_undecided;
      n = static_cast<std::size_t>(m.at() - first);
    }
    return n <= room ? n : text_io::take_undecided;
  }
};

// load_real over the characters that the stream already holds, when they
// decide the whole field: text_io takes and counts the same characters as
// the character steps would, and nothing is read or pushed back. plain when
// the field is a plain numeral whose value at scale lies in [lo, hi]: its
// characters are then counted in ptr but not copied, since nobody scans
// them. False, with nothing changed, when the character steps must decide.
[[gnu::always_inline]] inline bool load_buffered(text_afcb* file, std::span<char> buf, int& ptr,
                                                 std::int32_t scale, std::int64_t lo,
                                                 std::int64_t hi, bool& plain,
                                                 std::int64_t& value) {
  const auto used = static_cast<std::size_t>(ptr) + 1;
  if (used > buf.size()) return false;
  literal_extent extent{scale, buf.size() - used};
  const std::string_view field = text_io::take_buffered_field(file, extent);
  if (field.data() == nullptr) return false;
  ptr += static_cast<int>(field.size());
  value = extent.numeral.value;
  plain = extent.numeral.outcome == plain::numeral_outcome::read && value >= lo && value <= hi;
  if (plain) return true;
  // A short field is copied as one block of 16 when the stream's buffer and
  // the work buffer both hold that many: the bytes past the field land in
  // the work buffer beyond it, which nothing reads.
  constexpr std::size_t block = 16;
  if (field.size() <= block && extent.readable >= block && used + block <= buf.size())
    std::memcpy(buf.data() + used, field.data(), block);
  else
    std::memcpy(buf.data() + used, field.data(), field.size());
  return true;
}

// The loader's character steps.
void load_characters(text_io::field_reading& in, std::span<char> buf, int& ptr);

}  // namespace

bool load_real_value(text_io::field_reading& in, std::span<char> buf, int& ptr, std::int32_t scale,
                     std::int64_t lo, std::int64_t hi, std::int64_t& value) {
  bool plain = false;
  if (load_buffered(in.file(), buf, ptr, scale, lo, hi, plain, value)) return plain;
  load_characters(in, buf, ptr);
  return false;
}

void load_real(text_io::field_reading& in, std::span<char> buf, int& ptr) {
  bool plain;
  std::int64_t value;
  if (load_buffered(in.file(), buf, ptr, -1, 0, -1, plain, value)) return;
  load_characters(in, buf, ptr);
}

namespace {

void load_characters(text_io::field_reading& in, std::span<char> buf, int& ptr) {
  bool loaded;
  load_skip(in);
  load(in, buf, ptr, '+', '-');
  load(in, buf, ptr, '.', loaded);
  if (loaded) {
    load_digits(in, buf, ptr, loaded);
    if (!loaded) return;
  } else {
    load_digits(in, buf, ptr, loaded);
    if (!loaded) return;
    load(in, buf, ptr, '#', ':', loaded);
    if (loaded) {
      load(in, buf, ptr, '.', loaded);
      if (loaded) {
        load_extended_digits(in, buf, ptr);
      } else {
        load_extended_digits(in, buf, ptr);
        load(in, buf, ptr, '.', loaded);
        if (loaded) load_extended_digits(in, buf, ptr);
      }
      load(in, buf, ptr, '#', ':');
    } else {
      load(in, buf, ptr, '.', loaded);
      if (loaded) load_digits(in, buf, ptr);
    }
  }
  load(in, buf, ptr, 'E', 'e', loaded);
  if (loaded) {
    load(in, buf, ptr, '+', '-');
    load_digits(in, buf, ptr);
  }
}

}  // namespace

}  // namespace coinfold::decimal
