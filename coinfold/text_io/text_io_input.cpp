#include <coinfold/text_io/text_io.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/internal/out_of_memory.h>
#include <coinfold/runtime/io_exceptions.h>
#include <coinfold/runtime/startup.h>

#include <coinfold/text_io/internal/text_io_impl.h>

// Input keeps the reading position in the stdio stream and in the two flags
// of the block: before_lm says that a line terminator has been taken from the
// stream while the reader stands logically in front of it, before_lm_pm (set
// only with before_lm, only by end_of_file, only on a regular file) that the
// page terminator after it has been taken too. Push-back onto the stream is
// never more than one character; the flags hold the second character of a
// two-character look-ahead. Bytes are not translated: a CR before an LF is an
// ordinary character, and so are 0 and 128 .. 255.

namespace coinfold::text_io {

namespace host = runtime::host;

using impl::count_column;
using impl::count_line;
using impl::count_page;
using impl::raise;

namespace {

// What the file's window shows of its stream's buffer, and the step over the
// first n of those bytes, as n calls of getc would take them. The line
// readers scan the bytes in place; a file with the empty window reads
// through the stream's calls alone.
host::buffered_chars window_input(const text_afcb* file) noexcept {
  const char* const next = *file->window_next;
  const char* const end = *file->window_end;
  return {next, next < end ? static_cast<std::size_t>(end - next) : 0};
}
void take_window(text_afcb* file, std::size_t n) noexcept {
  *file->window_next += n;
}

// The next byte of the window as a code 0 .. 255, or not_shown when the
// window is empty. Where the window shows the byte, a look at it is what a
// getc and an ungetc would do, with no call, no read and no wait.
constexpr int not_shown = -2;
inline int window_byte(const text_afcb* file) noexcept {
  const char* const next = *file->window_next;
  return next < *file->window_end ? static_cast<unsigned char>(*next) : not_shown;
}
// nextc, looking in the window first.
inline int peek(text_afcb* file) {
  const int ch = window_byte(file);
  return ch != not_shown ? ch : nextc(file);
}

// The read checks, with the call only for a file that fails them.
inline void read_checks(const text_afcb* file) {
  if (!file || file->mode == out_file || file->mode == append_file) [[unlikely]]
    check_read_status(file);
}

// The reader steps over a line terminator that a look-ahead left in the
// flags; a page terminator left there is counted when with_page is set.
// When the step cannot be counted, the terminators stay in the flags.
void pass_pending_lm(text_afcb* file, bool with_page) {
  if (file->before_lm_pm && with_page)
    count_page(file);
  else
    count_line(file);
  file->col = 1;
  impl::clear_pending(file);
}

// The next character that is not a terminator, counting the terminators it
// passes, or EOF.
int next_ordinary(text_afcb* file) {
  for (;;) {
    int ch = getc(file);
    if (ch == EOF) return EOF;
    if (ch == LM) {
      count_line(file);
    } else if (ch == PM && file->is_regular_file) {
      count_page(file);
    } else {
      count_column(file);
      return ch;
    }
  }
}

// The character after a line end, read to see whether a page terminator
// follows. The line has been read by then, so a failure of this look is not
// the line's: it gives host::read_failed and is left to the next read, which
// meets it again when it lasts.
int look_after_line(text_afcb* file) {
  return host::read_char(file->stream);
}

// After a line end on a regular file: a page terminator right after it
// counts the page. On other files nothing more is read, so a terminal never
// waits for a character after the line.
void look_for_page_end(text_afcb* file) {
  if (!file->is_regular_file) return;
  // Mostly the next character is in the buffer: a look at it there saves
  // the push-back.
  const host::buffered_chars held = window_input(file);
  if (held.size > 0) {
    if (held.data[0] == PM) {
      take_window(file, 1);
      count_page(file);
    }
    return;
  }
  const int ch = look_after_line(file);
  if (ch == PM) {
    count_page(file);
  } else if (ch != host::read_failed) {
    ungetc(ch, file);
  }
}

// After a line end: the line is counted, then the look for a page end.
void end_line(text_afcb* file) {
  count_line(file);
  look_for_page_end(file);
}

// A get_line at a line terminator that a look-ahead left in the flags: the
// terminator is passed and counted (with the page terminator after it, when
// that was taken too, which takes the line straight to 1), and the flags are
// cleared in the same step. When that step cannot be counted the flags stay
// and no counter moves, so the terminator is counted once, by the read that
// passes it, as skip_line counts it. The look for a page end comes after.
void end_pending_line(text_afcb* file) {
  const bool page_pending = file->before_lm_pm;
  if (page_pending)
    count_page(file);
  else
    count_line(file);
  file->col = 1;
  impl::clear_pending(file);
  if (!page_pending) look_for_page_end(file);
}

enum class line_stop { full, line_end, file_end };

// Moves characters of the current line from the stream into out until out
// is full, a line terminator is taken, or the file ends; n counts the
// characters stored, also when a read fails on the way. A page terminator
// inside a line is stored like any other character. The characters the
// stream already holds are scanned in place.
void copy_line(text_afcb* file, char* out, std::size_t room, line_stop& why, std::size_t& n) {
  n = 0;
  while (n < room) {
    host::buffered_chars held = window_input(file);
    if (held.size == 0) {
      int ch = getc(file);
      if (ch == EOF) {
        why = line_stop::file_end;
        return;
      }
      if (ch == LM) {
        why = line_stop::line_end;
        return;
      }
      out[n++] = static_cast<char>(ch);
      continue;
    }
    const std::size_t take = std::min(held.size, room - n);
    if (const void* lm = std::memchr(held.data, LM, take)) {
      const auto k = static_cast<std::size_t>(static_cast<const char*>(lm) - held.data);
      std::memcpy(out + n, held.data, k);
      take_window(file, k + 1);
      why = line_stop::line_end;
      n += k;
      return;
    }
    std::memcpy(out + n, held.data, take);
    take_window(file, take);
    n += take;
  }
  why = line_stop::full;
}

// Gives back to the file the last n bytes it gave, which are data: a
// regular file steps back over them, and any other file has them pushed
// back onto its stream, last first, so that the next read gives them again
// in their order. False when neither can be done.
bool give_back_taken(text_afcb* file, const char* data, std::size_t n) noexcept {
  if (n == 0) return true;
  if (file->is_regular_file && n <= static_cast<std::size_t>(LONG_MAX) &&
      std::fseek(file->stream, -static_cast<long>(n), SEEK_CUR) == 0)
    return true;
  for (std::size_t i = n; i > 0; --i) {
    if (host::unget_byte(static_cast<unsigned char>(data[i - 1]), file->stream) == EOF)
      return false;
  }
  return true;
}

// copy_line into line + have, for a line reader whose line holds the have
// characters it took before: when a read fails, all it took goes back, so
// that the next read starts where this one did. Nothing is counted before
// copy_line returns, so the counters are as they were.
std::size_t copy_line_or_give_back(text_afcb* file, char* line, std::size_t have, std::size_t room,
                                   line_stop& why) {
  std::size_t n = 0;
  try {
    copy_line(file, line + have, room, why, n);
  } catch (...) {
    give_back_taken(file, line, have + n);
    throw;
  }
  return n;
}

// The function form's first buffer; each further one doubles the line read
// so far.
constexpr std::size_t first_line_buffer = 500;

}  // namespace

// The primitives.

// A read that fails is reported once (host::read_char clears the stream's
// error state) and a read that a signal interrupted is made again, on every
// path that reads through these.
int getc(text_afcb* file) {
  const int ch = host::read_char(file->stream);
  if (ch == host::read_failed) [[unlikely]]
    raise(runtime::device_error, "a-textio:778");
  return ch;
}

void ungetc(int ch, text_afcb* file) {
  if (ch != EOF && std::ungetc(ch, file->stream) == EOF)
    raise(runtime::device_error, "a-textio:1792");
}

int nextc(text_afcb* file) {
  const int ch = host::read_char(file->stream);
  if (ch == host::read_failed) raise(runtime::device_error, "a-textio:962");
  if (ch == EOF) return EOF;
  if (std::ungetc(ch, file->stream) == EOF) raise(runtime::device_error, "a-textio:967");
  return ch;
}

// Characters and strings.

namespace impl {

char get_plain(text_afcb* file) {
  check_read_status(file);
  if (file->before_lm) pass_pending_lm(file, true);
  // The terminators the window holds are passed in place, as getc would
  // give them; a character that cannot be counted has been read.
  for (char* next; (next = *file->window_next) < *file->window_end;) {
    const char c = *next;
    *file->window_next = next + 1;
    if (c == LM) {
      count_line(file);
    } else if (c == PM && file->is_regular_file) {
      count_page(file);
    } else {
      count_column(file);
      return c;
    }
  }
  int ch = next_ordinary(file);
  if (ch == EOF) raise(runtime::end_error, "a-textio:409");
  return static_cast<char>(ch);
}

void get_without_file() {
  // The check fails for a null handle.
  check_read_status(nullptr);
  std::abort();
}

// A file that is read looks at its stream's pointers; any other has the
// empty window.
void attach_window(text_afcb* file) noexcept {
  host::read_pointers window{nullptr, nullptr};
  if (file->stream && (file->mode == in_file || file->mode == inout_file))
    window = host::stream_read_pointers(file->stream);
  file->window_next = window.next ? window.next : &no_window;
  file->window_end = window.end ? window.end : &no_window;
}

}  // namespace impl

char get() {
  return get(current_in);
}

void get(text_afcb* file, std::span<char> item) {
  check_read_status(file);
  if (file->before_lm) pass_pending_lm(file, false);
  for (char& c : item) {
    int ch = next_ordinary(file);
    if (ch == EOF) raise(runtime::end_error, "a-textio:462");
    c = static_cast<char>(ch);
  }
}

void get(std::span<char> item) {
  get(current_in, item);
}

// Lines.
//
// A line that fills the string exactly is ended by the same call: after the
// last place is filled, one character is looked at, and a line terminator
// (or the end of the file) there is taken and counted. So "abcdef" read
// with two three-character calls leaves line 2, column 1, a line is read
// whole by one call with a string of its length, and the function form
// never needs a read that finds only the terminator. The function form
// follows the same rule, so an unterminated last line of any length is
// returned, never lost to an end_error.
std::size_t get_line(text_afcb* file, std::span<char> item) {
  read_checks(file);
  if (item.empty()) return 0;
  if (file->before_lm) {
    end_pending_line(file);
    return 0;
  }
  // Mostly the stream's buffer holds the line and its terminator, or more
  // of the line than item takes: one search of the buffer, one copy.
  const host::buffered_chars held = window_input(file);
  const std::size_t room = item.size();
  if (const std::size_t look = std::min(held.size, room + 1); look > 0) {
    if (const void* lm = std::memchr(held.data, LM, look)) {
      // A line that fills item exactly ends with it.
      const auto k = static_cast<std::size_t>(static_cast<const char*>(lm) - held.data);
      std::memcpy(item.data(), held.data, k);
      take_window(file, k + 1);
      end_line(file);
      return k;
    }
    if (look > room) {
      // The line goes on after item is full, with a character the buffer
      // holds, so nothing needs to go back.
      std::memcpy(item.data(), held.data, room);
      take_window(file, room);
      impl::check_room(file->col, room);
      file->col += static_cast<count>(room);
      return room;
    }
  }
  line_stop why;
  std::size_t n = copy_line_or_give_back(file, item.data(), 0, room, why);
  if (n == 0 && why == line_stop::file_end) raise(runtime::end_error, "a-textio:631");
  if (why == line_stop::full) {
    // A failure of this look is left to the next read, which meets it
    // again when it lasts: the string is full, and it is returned as if the
    // line went on, so that no stored character is lost.
    const int ch = host::read_char(file->stream);
    if (ch == LM || ch == EOF) {
      why = line_stop::line_end;
    } else {
      if (ch != host::read_failed) ungetc(ch, file);
      impl::check_room(file->col, n);
      file->col += static_cast<count>(n);
      return n;
    }
  }
  end_line(file);
  return n;
}

std::size_t get_line(std::span<char> item) {
  return get_line(current_in, item);
}

namespace {

constexpr const char* no_memory_for_line = "out of memory for a line";
constexpr const char* no_memory_for_skipped_line = "out of memory for a line, which is skipped";

// Passes the rest of the line, up to and with its terminator or the end of
// the file, without storing it.
void pass_rest_of_line(text_afcb* file) {
  for (;;) {
    const host::buffered_chars held = window_input(file);
    if (held.size == 0) {
      const int ch = getc(file);
      if (ch == LM || ch == EOF) return;
      continue;
    }
    if (const void* lm = std::memchr(held.data, LM, held.size)) {
      take_window(file, static_cast<std::size_t>(static_cast<const char*>(lm) - held.data) + 1);
      return;
    }
    take_window(file, held.size);
  }
}

// grow makes room for a line of which taken bytes have come from the file,
// its terminator among them when ended. Without memory for it, no part of
// the line is handed out as a line. A regular file steps back to the line's
// start, with the counters as they were, so that the next read reads the
// line again. Any other file cannot give the bytes again: the rest of the
// line is passed and the line counted as read, so that the next read starts
// at the next line, and the failure says that the line is skipped.
template <class Grow>
void hold_line(text_afcb* file, std::size_t taken, bool ended, Grow&& grow) {
  try {
    grow();
    return;
  } catch (const std::bad_alloc&) {
  }
  if (file->is_regular_file && taken <= static_cast<std::size_t>(LONG_MAX) &&
      std::fseek(file->stream, -static_cast<long>(taken), SEEK_CUR) == 0)
    runtime::raise_out_of_memory(no_memory_for_line);
  if (!ended) pass_rest_of_line(file);
  end_line(file);
  runtime::raise_out_of_memory(no_memory_for_skipped_line);
}

// The string forms: into becomes the rest of the line. Its capacity is
// reused, so a caller that keeps one string across lines allocates only as
// its lines grow. After a failure into is empty; a read that fails gives
// back to the file what the call took of the line.
void read_line(text_afcb* file, std::string& into) {
  into.clear();
  read_checks(file);
  if (file->before_lm) {
    end_pending_line(file);
    return;
  }
  try {
    // Mostly the whole line is in the stream's buffer already. Without
    // memory for it there, it is read the plain way, as if the buffer had
    // not held it, so that a failure leaves the file where it would
    // without the buffer.
    const host::buffered_chars held = window_input(file);
    if (const void* lm = held.size > 0 ? std::memchr(held.data, LM, held.size) : nullptr) {
      const auto k = static_cast<std::size_t>(static_cast<const char*>(lm) - held.data);
      bool held_line = false;
      try {
        into.append(held.data, k);
        held_line = true;
      } catch (const std::bad_alloc&) {
      }
      if (held_line) {
        take_window(file, k + 1);
        end_line(file);
        return;
      }
    }
    char first[first_line_buffer];
    line_stop why;
    std::size_t n = copy_line_or_give_back(file, first, 0, sizeof first, why);
    if (n == 0 && why == line_stop::file_end) raise(runtime::end_error, "a-textio:631");
    hold_line(file, n + (why == line_stop::line_end ? 1 : 0), why != line_stop::full,
              [&] { into.assign(first, n); });
    while (why == line_stop::full) {
      const std::size_t have = into.size();
      hold_line(file, have, false, [&] { into.resize(2 * have); });
      n = copy_line_or_give_back(file, into.data(), have, have, why);
      into.resize(have + n);
    }
    end_line(file);
  } catch (...) {
    into.clear();
    throw;
  }
}

}  // namespace

std::string get_line(text_afcb* file) {
  std::string line;
  read_line(file, line);
  return line;
}

void get_line(text_afcb* file, std::string& into) {
  read_line(file, into);
}

void get_line(std::string& into) {
  read_line(current_in, into);
}

std::string get_line() {
  return get_line(current_in);
}

// Look-ahead and the end tests.

char look_ahead(text_afcb* file, bool& end_of_line) {
  check_read_status(file);
  end_of_line = true;
  if (file->before_lm) return '\0';
  const int ch = peek(file);
  if (ch == EOF || ch == LM || (ch == PM && file->is_regular_file)) return '\0';
  end_of_line = false;
  return static_cast<char>(ch);
}

char look_ahead(bool& end_of_line) {
  return look_ahead(current_in, end_of_line);
}

bool end_of_line(text_afcb* file) {
  check_read_status(file);
  if (file->before_lm) return true;
  if (const int shown = window_byte(file); shown != not_shown) return shown == LM;
  int ch = getc(file);
  if (ch == EOF) return true;
  ungetc(ch, file);
  return ch == LM;
}

bool end_of_line() {
  return end_of_line(current_in);
}

namespace {

// Takes the next character when it is want and returns it, or returns it
// and leaves it; getc's EOF and failures as getc gives them. The window
// answers with no call when it shows the character.
int take_if(text_afcb* file, int want) {
  if (const int shown = window_byte(file); shown != not_shown) {
    if (shown == want) take_window(file, 1);
    return shown;
  }
  const int ch = getc(file);
  if (ch != want) ungetc(ch, file);
  return ch;
}

// The first look of end_of_page and end_of_file when no line terminator is
// pending: the end of the file answers true, a character other than LM stays
// and answers false, and LM is taken into before_lm, after which the caller
// looks on (no answer yet).
std::optional<bool> take_line_terminator(text_afcb* file) {
  const int ch = take_if(file, LM);
  if (ch == EOF) return true;
  if (ch != LM) return false;
  impl::hold_line_end(file);
  return std::nullopt;
}

}  // namespace

bool end_of_page(text_afcb* file) {
  check_read_status(file);
  if (!file->is_regular_file) return false;
  if (file->before_lm) {
    if (file->before_lm_pm) return true;
  } else if (const auto answer = take_line_terminator(file)) {
    return *answer;
  }
  const int ch = peek(file);
  return ch == PM || ch == EOF;
}

bool end_of_page() {
  return end_of_page(current_in);
}

bool end_of_file(text_afcb* file) {
  check_read_status(file);
  if (file->before_lm) {
    if (file->before_lm_pm) return peek(file) == EOF;
  } else if (const auto answer = take_line_terminator(file)) {
    return *answer;
  }
  // A page terminator counts on a regular file only; elsewhere nothing is
  // taken.
  const int ch = take_if(file, file->is_regular_file ? PM : not_shown);
  if (ch == EOF) return true;
  if (ch == PM && file->is_regular_file) {
    file->before_lm_pm = true;
    return peek(file) == EOF;
  }
  return false;
}

bool end_of_file() {
  return end_of_file(current_in);
}

// Skipping.

void skip_line(text_afcb* file, positive_count spacing) {
  if (spacing < 1) runtime::rcheck_04("a-textio", 1572);
  check_read_status(file);
  for (positive_count k = 0; k < spacing; ++k) impl::skip_input_line(file);
}

void skip_line(positive_count spacing) {
  skip_line(current_in, spacing);
}

void skip_page(text_afcb* file) {
  check_read_status(file);
  if (file->before_lm_pm) {
    count_page(file);
    file->col = 1;
    impl::clear_pending(file);
    return;
  }
  int ch;
  if (file->before_lm) {
    impl::clear_pending(file);
    ch = getc(file);
  } else {
    ch = getc(file);
    if (ch == EOF) raise(runtime::end_error, "a-textio:1683");
  }
  while (ch != EOF && !(ch == PM && file->is_regular_file)) ch = getc(file);
  count_page(file);
  file->col = 1;
}

void skip_page() {
  skip_page(current_in);
}

namespace impl {

void set_input_col(text_afcb* file, positive_count to) {
  if (file->before_lm) pass_pending_lm(file, false);
  for (;;) {
    int ch = getc(file);
    if (ch == EOF) raise(runtime::end_error, "a-textio:1394");
    if (ch == LM) {
      count_line(file);
    } else if (ch == PM && file->is_regular_file) {
      count_page(file);
      file->col = 1;
    } else if (file->col == to) {
      ungetc(ch, file);
      return;
    } else {
      // Past to, the column runs on to the end of the line; it stops at
      // count_last like every other count.
      count_column(file);
    }
  }
}

// One skip_line(file, 1) of an input file. On a regular file the end of the
// file right after the line terminator ends the page as well.
void skip_input_line(text_afcb* file) {
  if (file->before_lm) {
    // A pending page terminator takes the line straight to 1.
    if (file->before_lm_pm)
      count_page(file);
    else
      count_line(file);
    file->col = 1;
    const bool page_pending = file->before_lm_pm;
    clear_pending(file);
    if (page_pending) return;
  } else {
    int ch = getc(file);
    if (ch == EOF) raise(runtime::end_error, "a-textio:1596");
    while (ch != LM && ch != EOF) ch = getc(file);
    count_line(file);
  }
  if (file->is_regular_file) {
    const int ch = look_after_line(file);
    if (ch == PM || ch == EOF) {
      count_page(file);
    } else if (ch != host::read_failed) {
      ungetc(ch, file);
    }
  }
}

}  // namespace impl

namespace impl {

// before_lm_pm is only ever set on a regular file, so the stream is stepped
// back over the page terminator there: a push-back of the 12 would be a
// second one after the character end_of_file looked at.
void put_back_pending_pm(text_afcb* file) {
  file->before_lm_pm = false;
  if (std::fseek(file->stream, -1, SEEK_CUR) != 0) std::ungetc(PM, file->stream);
}

}  // namespace impl

// The stream read hands out the bytes as they are and leaves the counters
// alone. A line terminator (and page terminator) that a look-ahead took into
// the flags comes first; a page terminator that does not fit into item goes
// back to the file. A read of no bytes reads nothing and keeps the flags.
//
// Bytes that came before a failing read are not lost: the read returns them
// (it is short) and the failure is reported by the read that delivers
// nothing, which is the next one when the failure lasts. So device_error
// means that no byte was read.
std::size_t text_afcb::read(std::span<std::byte> item) {
  if (mode != in_file) raise(runtime::mode_error, "a-textio:1215");
  if (item.empty()) return 0;
  bool failed = false;
  if (before_lm) {
    std::size_t filled = 1;
    item[0] = std::byte{LM};
    if (before_lm_pm) {
      if (item.size() > 1) {
        before_lm_pm = false;
        item[1] = std::byte{PM};
        filled = 2;
      } else {
        impl::put_back_pending_pm(this);
      }
    }
    impl::clear_pending(this);
    if (item.size() > filled)
      filled += host::read_bytes(item.data() + filled, item.size() - filled, stream, failed);
    return filled;
  }
  int fd = host::fileno(stream);
  host::set_binary_mode(fd);
  std::size_t n = host::read_bytes(item.data(), item.size(), stream, failed);
  if (failed && n == 0) raise(runtime::device_error, "a-textio:1273");
  host::set_text_mode(fd);
  return n;
}

}  // namespace coinfold::text_io
