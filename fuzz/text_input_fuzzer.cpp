// Random file contents read by a random sequence of input operations, on a
// regular file and on a pipe, and the same on a second file that reads
// through the stream's calls alone. After every operation the result, the failure
// and its message, page, line, column and the look-ahead flags must agree
// with a small model that works on the bytes themselves; at the end the
// bytes the stream still gives must be exactly the bytes the model has not
// consumed, so nothing was lost and nothing read past. Some inputs start
// page, line or column a few steps below count_last, where a count that
// would pass it fails; no counter ever leaves 1 .. count_last.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/io_exceptions.h>
#include <coinfold/runtime/startup.h>
#include <coinfold/text_io/text_io.h>

namespace {

namespace rt = coinfold::runtime;
namespace tio = coinfold::text_io;

constexpr int lm = '\n';
constexpr int pm = '\f';

// TEXT_INPUT_FUZZ_TRACE set: each step is shown on standard error.
bool verbose() {
  static const bool on = std::getenv("TEXT_INPUT_FUZZ_TRACE") != nullptr;
  return on;
}

void require(bool condition) {
  if (!condition) std::abort();
}

constexpr long long last = tio::count_last;

// The reading position as bytes: pos is the next byte the stream gives.
// The counters are wider than the file's, so that the model never wraps.
struct model {
  std::string_view data;
  bool regular = false;
  std::size_t pos = 0;
  long long page = 1, line = 1, col = 1;
  bool before_lm = false, before_lm_pm = false;

  struct failed {
    std::string text;
  };

  int take() { return pos < data.size() ? static_cast<unsigned char>(data[pos++]) : EOF; }
  void back(int c) {
    if (c != EOF) --pos;
  }
  int peek() const { return pos < data.size() ? static_cast<unsigned char>(data[pos]) : EOF; }
  bool page_mark(int c) const { return c == pm && regular; }
  static void fail(const char* name, const char* message) {
    throw failed{std::string("!") + name + " " + message};
  }
  // A counter at count_last does not move: the step fails and changes
  // nothing.
  static void room(long long counter, long long growth) {
    if (counter + growth > last) fail("layout_error", "count overflow");
  }
  void step_col() {
    room(col, 1);
    ++col;
  }
  void step_line() {
    room(line, 1);
    ++line;
    col = 1;
  }
  void step_page() {
    room(page, 1);
    ++page;
    line = 1;
  }

  // A pending terminator that cannot be counted stays pending.
  void pass_lm(bool count_page) {
    if (before_lm_pm && count_page)
      step_page();
    else
      step_line();
    col = 1;
    before_lm = before_lm_pm = false;
  }
  int ordinary() {
    for (;;) {
      int c = take();
      if (c == EOF) return EOF;
      if (c == lm) {
        step_line();
      } else if (page_mark(c)) {
        step_page();
      } else {
        step_col();
        return c;
      }
    }
  }
  std::string get() {
    if (before_lm) pass_lm(true);
    int c = ordinary();
    if (c == EOF) fail("end_error", "a-textio:409");
    return std::string(1, static_cast<char>(c));
  }
  std::string get_string(std::size_t n) {
    if (before_lm) pass_lm(false);
    std::string s(n, '.');
    for (std::size_t i = 0; i < n; ++i) {
      int c = ordinary();
      if (c == EOF) return s + "!end_error a-textio:462";
      s[i] = static_cast<char>(c);
    }
    return s;
  }
  void end_line(bool p) {
    if (p) {
      step_page();
      col = 1;
      return;
    }
    step_line();
    if (regular) {
      int c = take();
      if (c == pm) {
        step_page();
      } else {
        back(c);
      }
    }
  }
  // limit 0: the function form.
  std::string get_line(std::size_t limit, bool function) {
    if (!function && limit == 0) return {};
    if (before_lm) {
      end_line(before_lm_pm);
      before_lm = before_lm_pm = false;
      return {};
    }
    std::string s;
    for (;;) {
      if (!function && s.size() == limit) {
        int c = take();
        if (c == lm || c == EOF) break;
        back(c);
        room(col, static_cast<long long>(s.size()));
        col += static_cast<long long>(s.size());
        return s;
      }
      int c = take();
      if (c == EOF) {
        if (s.empty()) fail("end_error", "a-textio:631");
        break;
      }
      if (c == lm) break;
      s.push_back(static_cast<char>(c));
    }
    end_line(false);
    return s;
  }
  std::string look_ahead() {
    const std::string none("\0T", 2);
    if (before_lm) return none;
    int c = peek();
    if (c == EOF || c == lm || page_mark(c)) return none;
    return std::string(1, static_cast<char>(c)) + "F";
  }
  bool end_of_line() {
    if (before_lm) return true;
    int c = peek();
    return c == EOF || c == lm;
  }
  bool end_of_page() {
    if (!regular) return false;
    if (before_lm) {
      if (before_lm_pm) return true;
    } else {
      int c = take();
      if (c == EOF) return true;
      if (c != lm) {
        back(c);
        return false;
      }
      before_lm = true;
    }
    int c = peek();
    return c == pm || c == EOF;
  }
  bool end_of_file() {
    if (before_lm) {
      if (before_lm_pm) return peek() == EOF;
    } else {
      int c = take();
      if (c == EOF) return true;
      if (c != lm) {
        back(c);
        return false;
      }
      before_lm = true;
    }
    int c = take();
    if (c == EOF) return true;
    if (page_mark(c)) {
      before_lm_pm = true;
      return peek() == EOF;
    }
    back(c);
    return false;
  }
  void skip_one_line() {
    if (before_lm) {
      const bool p = before_lm_pm;
      if (p)
        step_page();
      else
        step_line();
      col = 1;
      before_lm = before_lm_pm = false;
      if (p) return;
    } else {
      int c = take();
      if (c == EOF) fail("end_error", "a-textio:1596");
      while (c != lm && c != EOF) c = take();
      step_line();
    }
    if (regular) {
      int c = take();
      if (c == pm || c == EOF) {
        step_page();
      } else {
        back(c);
      }
    }
  }
  void skip_line(int n) {
    if (n < 1) fail("constraint_error", "a-textio:1572 explicit raise");
    for (int k = 0; k < n; ++k) skip_one_line();
  }
  void skip_page() {
    if (before_lm_pm) {
      step_page();
      col = 1;
      before_lm = before_lm_pm = false;
      return;
    }
    int c;
    if (before_lm) {
      before_lm = before_lm_pm = false;
      c = take();
    } else {
      c = take();
      if (c == EOF) fail("end_error", "a-textio:1683");
    }
    while (c != EOF && !page_mark(c)) c = take();
    step_page();
    col = 1;
  }
  void set_col(int to) {
    if (before_lm) pass_lm(false);
    for (;;) {
      int c = take();
      if (c == EOF) fail("end_error", "a-textio:1394");
      if (c == lm) {
        step_line();
      } else if (page_mark(c)) {
        step_page();
        col = 1;
      } else if (col == to) {
        back(c);
        return;
      } else {
        step_col();
      }
    }
  }
  void set_line(int to) {
    while (line != to) skip_one_line();
  }
  std::string get_immediate(bool wait) {
    if (before_lm) {
      // A page terminator taken with the line terminator goes back.
      if (before_lm_pm) --pos;
      before_lm = before_lm_pm = false;
      return wait ? "\n" : "\nT";
    }
    int c = take();
    if (c == EOF) fail("end_error", wait ? "a-textio:518" : "a-textio:570");
    return std::string(1, static_cast<char>(c)) + (wait ? "" : "T");
  }
  std::string read(std::size_t n) {
    if (n == 0) return {};
    std::string out;
    if (before_lm) {
      out = "\n";
      if (before_lm_pm) {
        before_lm_pm = false;
        if (n > 1)
          out += "\f";
        else
          --pos;
      }
      before_lm = false;
    }
    const std::size_t more = std::min(n - out.size(), data.size() - pos);
    out.append(data.substr(pos, more));
    pos += more;
    return out;
  }
};

std::string failure_text() {
  const rt::exception_occurrence& x = rt::current_occurrence();
  std::string name = x.id->full_name;
  name = name.substr(name.rfind('.') + 1);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return "!" + name + " " + std::string(rt::exception_message(x));
}

std::string flag(bool b) {
  return b ? "T" : "F";
}

// One operation on the file and on the model; both outcomes as text.
std::string on_file(tio::text_afcb* f, int op, int arg) {
  try {
    switch (op) {
      case 0:
      case 1:
        return std::string(1, tio::get(f));
      case 2: {
        std::string s(static_cast<std::size_t>(arg % 8), '.');
        try {
          tio::get(f, std::span<char>(s));
        } catch (const rt::failure& x) {
          if (x.id() != &rt::end_error) throw;
          return s + failure_text();
        }
        return s;
      }
      case 3: {
        std::string s(static_cast<std::size_t>(arg % 12), '.');
        return s.substr(0, tio::get_line(f, std::span<char>(s)));
      }
      case 4: {
        if (arg % 2 == 0) return tio::get_line(f);
        // Into a string kept across the calls, which a failure leaves empty.
        static std::string kept;
        try {
          tio::get_line(f, kept);
        } catch (const rt::failure&) {
          require(kept.empty());
          throw;
        }
        return kept;
      }
      case 5: {
        bool eol = false;
        char c = tio::look_ahead(f, eol);
        return std::string(1, c) + flag(eol);
      }
      case 6:
        return flag(tio::end_of_line(f));
      case 7:
        return flag(tio::end_of_page(f));
      case 8:
        return flag(tio::end_of_file(f));
      case 9:
        tio::skip_line(f, arg % 4);
        return {};
      case 10:
        tio::skip_page(f);
        return {};
      case 11:
        tio::set_col(f, 1 + arg % 10);
        return {};
      case 12:
        tio::set_line(f, 1 + arg % 4);
        return {};
      case 13:
        return std::string(1, tio::get_immediate(f));
      case 14: {
        bool available = false;
        char c = tio::get_immediate(f, available);
        return std::string(1, c) + flag(available);
      }
      default: {
        std::string s(static_cast<std::size_t>(arg % 4), '.');
        return s.substr(0, f->read(std::as_writable_bytes(std::span<char>(s))));
      }
    }
  } catch (const rt::failure&) {
    return failure_text();
  }
}

std::string on_model(model& m, int op, int arg) {
  try {
    switch (op) {
      case 0:
      case 1:
        return m.get();
      case 2:
        return m.get_string(static_cast<std::size_t>(arg % 8));
      case 3:
        return m.get_line(static_cast<std::size_t>(arg % 12), false);
      case 4:
        return m.get_line(0, true);
      case 5:
        return m.look_ahead();
      case 6:
        return flag(m.end_of_line());
      case 7:
        return flag(m.end_of_page());
      case 8:
        return flag(m.end_of_file());
      case 9:
        m.skip_line(arg % 4);
        return {};
      case 10:
        m.skip_page();
        return {};
      case 11:
        m.set_col(1 + arg % 10);
        return {};
      case 12:
        m.set_line(1 + arg % 4);
        return {};
      case 13:
        return m.get_immediate(true);
      case 14:
        return m.get_immediate(false);
      default:
        return m.read(static_cast<std::size_t>(arg % 4));
    }
  } catch (const model::failed& x) {
    return x.text;
  }
}

std::FILE* regular_stream(std::string_view data) {
  int fd = memfd_create("text-input", 0);
  require(fd >= 0);
  require(::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size()));
  require(::lseek(fd, 0, SEEK_SET) == 0);
  return fdopen(fd, "r");
}

std::FILE* pipe_stream(std::string_view data) {
  int fds[2];
  require(::pipe(fds) == 0);
  require(::write(fds[1], data.data(), data.size()) == static_cast<ssize_t>(data.size()));
  ::close(fds[1]);
  return fdopen(fds[0], "r");
}

// Where the counters start: from the byte start, bits 0, 1 and 2 put page,
// line and column (bits 3 .. 5) steps below count_last; otherwise at 1.
void place(tio::text_afcb* f, model& m, int start) {
  const long long near = last - ((start >> 3) & 7);
  if (start & 1) m.page = near;
  if (start & 2) m.line = near;
  if (start & 4) m.col = near;
  f->page = static_cast<tio::count>(m.page);
  f->line = static_cast<tio::count>(m.line);
  f->col = static_cast<tio::count>(m.col);
}

bool in_range(tio::count n) {
  return n >= 1 && n <= tio::count_last;
}

// The state of a file as text, to compare two files.
std::string state(const tio::text_afcb* f) {
  return std::to_string(f->page) + ' ' + std::to_string(f->line) + ' ' + std::to_string(f->col) +
         flag(f->before_lm) + flag(f->before_lm_pm);
}

// Beside the file, a second one on the same bytes whose window is empty, so
// that it reads through the stream's calls alone: every step must give the
// same there, whatever the fast paths took from the window.
void run(std::string_view data, std::string_view ops, int start, bool regular) {
  tio::text_afcb* f = nullptr;
  tio::open(f, tio::in_file, regular ? regular_stream(data) : pipe_stream(data));
  require(f->is_regular_file == regular);
  tio::text_afcb* plain = nullptr;
  tio::open(plain, tio::in_file, regular ? regular_stream(data) : pipe_stream(data));
  plain->window_next = plain->window_end = &tio::impl::no_window;
  model m{data, regular};
  place(f, m, start);
  plain->page = f->page;
  plain->line = f->line;
  plain->col = f->col;
  for (std::size_t i = 0; i + 1 < ops.size(); i += 2) {
    const int op = static_cast<unsigned char>(ops[i]) % 16;
    const int arg = static_cast<unsigned char>(ops[i + 1]);
    const std::string got = on_file(f, op, arg);
    require(on_file(plain, op, arg) == got);
    require(state(plain) == state(f));
    const std::string want = on_model(m, op, arg);
    if (verbose())
      std::fprintf(stderr,
                   "%s op %d arg %d: file \"%s\" %d %d %d %d%d, model \"%s\" %lld %lld %lld %d%d\n",
                   regular ? "regular" : "pipe", op, arg, got.c_str(), f->page, f->line, f->col,
                   f->before_lm, f->before_lm_pm, want.c_str(), m.page, m.line, m.col, m.before_lm,
                   m.before_lm_pm);
    require(got == want);
    require(in_range(f->page) && in_range(f->line) && in_range(f->col));
    require(f->page == m.page && f->line == m.line && f->col == m.col);
    require(f->before_lm == m.before_lm && f->before_lm_pm == m.before_lm_pm);
    require(!f->before_lm_pm || f->before_lm);
  }
  // What is left in the stream, the look-ahead first.
  std::string rest;
  char buf[512];
  std::size_t n;
  while ((n = f->read(std::as_writable_bytes(std::span<char>(buf)))) > 0) rest.append(buf, n);
  std::string model_rest = m.read(data.size() + 2);
  require(rest == model_rest);
  std::string plain_rest;
  while ((n = plain->read(std::as_writable_bytes(std::span<char>(buf)))) > 0)
    plain_rest.append(buf, n);
  require(plain_rest == rest);
  tio::close(plain);
  tio::close(f);
}

}  // namespace

// The first two bytes give the length of the contents, which follow; the
// rest are operations, two bytes each. A byte left over after the last pair
// chooses where the counters start (see place).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool initialised = (rt::moxinit(), true);
  (void)initialised;
  if (size < 2 || size > 8192) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t length = (data[0] | data[1] << 8) % (size - 1);
  const std::string_view contents = bytes.substr(2, length);
  const std::string_view ops = bytes.substr(2 + length);
  const int start = ops.size() % 2 == 1 ? static_cast<unsigned char>(ops.back()) : 0;
  run(contents, ops, start, true);
  run(contents, ops, start, false);
  return 0;
}
