// Random file contents read by a random sequence of text and field input
// operations twice: through a stream whose reads are interrupted (EINTR),
// come short, or fail (EIO, EAGAIN) where the fuzzer says, and through a
// clean stream of the same bytes. Interrupted and short reads must change
// nothing: every outcome, page, line, column and look-ahead flag agrees with
// the clean run. A failed read is allowed only in operations that a failure
// leaves where they stood (nothing consumed that the retry would not give
// again); there it must be exactly one device_error, the retry must then
// give the clean outcome, and the file must end as the clean one does, with
// end_error and not a device_error left over. Elsewhere a planned failure is
// delivered as a short read.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <coinfold/decimal/decimal_aux.h>
#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/io_exceptions.h>
#include <coinfold/runtime/startup.h>
#include <coinfold/text_io/text_io.h>
#include "tests/support/faulty_stream.h"

namespace {

namespace rt = coinfold::runtime;
namespace tio = coinfold::text_io;
using coinfold::testing::read_call;

// READ_FAULT_FUZZ_TRACE set: each step is shown on standard error.
bool verbose() {
  static const bool on = std::getenv("READ_FAULT_FUZZ_TRACE") != nullptr;
  return on;
}

void require(bool condition) {
  if (!condition) std::abort();
}

// The plan of the faulty stream: one script byte per call of its read
// function, then plain reads. Failures are delivered only while armed.
struct plan_state {
  std::string_view script;
  bool armed = false;
  int failures = 0;  // failed reads delivered so far

  read_call call(std::size_t k) {
    if (k >= script.size()) return {};
    const auto b = static_cast<unsigned char>(script[k]);
    const std::size_t most = 1 + (b >> 3) % 8;
    switch (b % 8) {
      case 0:
      case 1:
        return coinfold::testing::fails_with(EINTR);
      case 2:
      case 3:
        return coinfold::testing::at_most(most);
      case 4:
        return coinfold::testing::at_most(1);
      case 5:
      case 6:
        if (!armed) return coinfold::testing::at_most(most);
        ++failures;
        return coinfold::testing::fails_with(b % 8 == 5 ? EIO : EAGAIN);
      default:
        return {};
    }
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

constexpr int op_count = 19;

// The operations that a failed read leaves where they stood: the same call
// again reads on from there and gives what one call on the clean bytes
// gives. The stream read is one of them once its pieces are put together.
bool retry_safe(int op) {
  switch (op) {
    case 0:   // get
    case 5:   // look_ahead
    case 6:   // end_of_line
    case 7:   // end_of_page
    case 8:   // end_of_file
    case 11:  // set_col
    case 13:  // get_immediate
    case 14:  // get_immediate, not waiting
    case 15:  // the stream read
      return true;
    default:
      return false;
  }
}

std::string read_bytes(tio::text_afcb* f, std::size_t n) {
  std::string s(n, '.');
  return s.substr(0, f->read(std::as_writable_bytes(std::span<char>(s))));
}

// The id of the failure that the last on_file raised; null when it raised
// none. The outcome's text alone cannot tell, as the data may hold anything.
const rt::exception_data* last_failure = nullptr;

std::string on_file(tio::text_afcb* f, int op, int arg) {
  last_failure = nullptr;
  try {
    switch (op) {
      case 0:
        return std::string(1, tio::get(f));
      case 1: {
        std::string s(static_cast<std::size_t>(arg % 8), '.');
        tio::get(f, std::span<char>(s));
        return s;
      }
      case 2: {
        std::string s(static_cast<std::size_t>(arg % 12), '.');
        return s.substr(0, tio::get_line(f, std::span<char>(s)));
      }
      case 3:
        return tio::get_line(f);
      case 4:
        tio::skip_line(f, 1 + arg % 3);
        return {};
      case 5: {
        bool eol = false;
        const char c = tio::look_ahead(f, eol);
        return std::string(1, c) + flag(eol);
      }
      case 6:
        return flag(tio::end_of_line(f));
      case 7:
        return flag(tio::end_of_page(f));
      case 8:
        return flag(tio::end_of_file(f));
      case 9:
        tio::skip_page(f);
        return {};
      case 10:
        tio::set_line(f, 1 + arg % 4);
        return {};
      case 11:
        tio::set_col(f, 1 + arg % 10);
        return {};
      case 12:
        tio::skip_line(f, 1);
        return {};
      case 13:
        return std::string(1, tio::get_immediate(f));
      case 14: {
        bool available = false;
        const char c = tio::get_immediate(f, available);
        return std::string(1, c) + flag(available);
      }
      case 15:
        return read_bytes(f, static_cast<std::size_t>(arg % 6));
      case 16:
        return std::to_string(coinfold::decimal::get_dec(f, 0, arg % 5));
      case 17:
        return std::to_string(coinfold::decimal::get_dec(f, arg % 8, 2));
      default:
        return std::to_string(coinfold::decimal::get_lld(f, 0, arg % 20));
    }
  } catch (const rt::failure& x) {
    last_failure = x.id();
    return failure_text();
  }
}

// op on the faulty file, made again after each device_error, each of which
// must be one failed read; the stream read's pieces are put together up to
// the length the clean read gave.
std::string on_faulty(tio::text_afcb* f, plan_state& plan, int op, int arg,
                      const std::string& clean) {
  plan.armed = retry_safe(op);
  std::string got;
  for (;;) {
    const int before = plan.failures;
    // The stream read asks for what its pieces still miss.
    const std::string r = op == 15 ? on_file(f, op, static_cast<int>(clean.size() - got.size()))
                                   : on_file(f, op, arg);
    const int failed = plan.failures - before;
    if (verbose())
      std::fprintf(stderr, "  op %d try: \"%s\", %d failed reads\n", op, r.c_str(), failed);
    require(failed <= 1);
    if (last_failure == &rt::device_error) {
      require(failed == 1);
      continue;
    }
    if (op != 15) {
      require(failed == 0);
      got = r;
      break;
    }
    got += r;
    if (got.size() == clean.size() || r.empty()) break;
  }
  plan.armed = false;
  return got;
}

void run(std::string_view data, std::string_view script, std::string_view ops) {
  plan_state plan{script};
  tio::text_afcb* faulty = nullptr;
  tio::text_afcb* clean = nullptr;
  std::FILE* fs = coinfold::testing::faulty_stream(std::string(data),
                                                   [&plan](std::size_t k) { return plan.call(k); });
  std::FILE* cs = coinfold::testing::faulty_stream(std::string(data), {});
  require(fs && cs);
  tio::open(faulty, tio::in_file, fs);
  tio::open(clean, tio::in_file, cs);
  for (std::size_t i = 0; i + 1 < ops.size(); i += 2) {
    const int op = static_cast<unsigned char>(ops[i]) % op_count;
    const int arg = static_cast<unsigned char>(ops[i + 1]);
    const std::string want = on_file(clean, op, arg);
    const std::string got = on_faulty(faulty, plan, op, arg, want);
    if (verbose())
      std::fprintf(stderr,
                   "op %d arg %d: faulty \"%s\" %d %d %d %d%d, clean \"%s\" %d %d %d %d%d\n", op,
                   arg, got.c_str(), faulty->page, faulty->line, faulty->col, faulty->before_lm,
                   faulty->before_lm_pm, want.c_str(), clean->page, clean->line, clean->col,
                   clean->before_lm, clean->before_lm_pm);
    require(got == want);
    require(faulty->page == clean->page && faulty->line == clean->line &&
            faulty->col == clean->col);
    require(faulty->before_lm == clean->before_lm && faulty->before_lm_pm == clean->before_lm_pm);
  }
  // The rest of both, then the end of the file as an end of the file.
  std::string rest, clean_rest;
  for (std::string part; !(part = on_faulty(faulty, plan, 15, 5, "12345")).empty();) rest += part;
  for (std::string part; !(part = read_bytes(clean, 64)).empty();) clean_rest += part;
  require(rest == clean_rest);
  require(on_file(faulty, 0, 0) == "!end_error a-textio:409");
  require(on_file(faulty, 16, 2) == "!end_error a-textio:409");
  require(on_file(faulty, 8, 0) == "T");
  tio::close(faulty);
  tio::close(clean);
}

}  // namespace

// Two bytes give the length of the contents, which follow; one byte then
// gives the length of the read script, which follows; the rest are
// operations, two bytes each.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool initialised = (rt::moxinit(), true);
  (void)initialised;
  if (size < 3 || size > 8192) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t length = (data[0] | data[1] << 8) % (size - 2);
  const std::string_view contents = bytes.substr(2, length);
  std::string_view tail = bytes.substr(2 + length);
  if (tail.empty()) return 0;
  const std::size_t script_length = static_cast<unsigned char>(tail[0]) % tail.size();
  const std::string_view script = tail.substr(1, script_length);
  const std::string_view ops = tail.substr(1 + script_length);
  run(contents, script, ops);
  return 0;
}
