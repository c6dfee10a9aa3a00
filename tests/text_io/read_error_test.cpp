// Reads that a signal interrupts, that come short, or that fail, on every
// input path of text files and decimal fields. Interrupted and short reads
// change nothing against the same operations on the clean bytes; a failed
// read is one device_error, after which the file reads on and ends as a
// file ends.
#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include <coinfold/decimal/decimal_aux.h>
#include "tests/support/faulty_stream.h"
#include "tests/text_io/input_support.h"

namespace {

using namespace coinfold::testing;
using namespace coinfold::text_io;
namespace o = coinfold::testing::ops;
namespace rt = coinfold::runtime;

const auto* const environment = ::testing::AddGlobalTestEnvironment(new run_time_environment);

// An in_file text file over a faulty stream.
class faulty_file {
 public:
  faulty_file(const std::string& contents, read_plan plan) {
    std::FILE* s = faulty_stream(contents, std::move(plan));
    EXPECT_NE(s, nullptr);
    open(file, in_file, s);
  }
  ~faulty_file() { close(file); }
  faulty_file(const faulty_file&) = delete;
  faulty_file& operator=(const faulty_file&) = delete;

  text_afcb* file = nullptr;
};

// The outcome of op with the position it leaves, as one text.
std::string step(const operation& op, text_afcb* f) {
  const std::string r = outcome(op, f);
  std::ostringstream s;
  s << '"' << r << "\" " << f->page << ' ' << f->line << ' ' << f->col << ' ' << f->before_lm
    << f->before_lm_pm;
  return s.str();
}

// Every byte the file still gives, through the stream read.
std::string rest(text_afcb* f) {
  std::string all;
  for (std::string part; !(part = o::read(64)(f)).empty();) all += part;
  return all;
}

operation field(int width) {
  return [width](text_afcb* f) { return std::to_string(coinfold::decimal::get_dec(f, width, 2)); };
}

// Each operation of the text layer, and field input by both its paths.
const std::string contents = "ab\ncd\f\n\nefgh\nij\nklmnop\nq\n\n 12.5 3\n-4.25\n7 8xyz\ntail";
const std::vector<std::vector<operation>> sequences = {
    {o::get(),
     o::get(),
     o::look_ahead(),
     o::get_string(3),
     o::end_of_line(),
     o::get_line(2),
     o::get_line(10),
     o::end_of_file(),
     o::get_immediate(),
     o::get_immediate_now(),
     o::skip_line(1),
     o::set_col(3),
     o::get_whole_line(),
     o::read(3),
     o::end_of_line(),
     o::get(),
     field(0),
     field(0),
     o::end_of_file(),
     field(0),
     o::get(),
     field(2),
     o::get_whole_line(),
     o::get_line(3),
     o::get_line(3),
     o::get(),
     o::skip_page(),
     o::get(),
     o::end_of_file()},
    {o::end_of_file(),
     o::read(5),
     o::end_of_file(),
     o::get_immediate(),
     o::look_ahead(),
     o::set_line(3),
     o::get_line(4),
     o::get_line(4),
     o::get_whole_line(),
     o::skip_line(2),
     o::end_of_page(),
     o::end_of_file(),
     o::get_whole_line(),
     o::skip_line(3),
     field(4),
     field(0),
     field(0),
     field(1),
     o::set_col(5),
     o::get_line(40),
     o::get_line(40)},
    {o::skip_page(), o::get(), o::get_whole_line(), o::end_of_file()},
};

TEST(read_errors, InterruptedAndShortReadsChangeNothing) {
  const struct {
    const char* label;
    read_plan plan;
  } plans[] = {
      {"each read interrupted once, then one byte",
       [](std::size_t k) { return k % 2 == 0 ? fails_with(EINTR) : at_most(1); }},
      {"short reads of 1, 2 and 3 bytes", [](std::size_t k) { return at_most(1 + k % 3); }},
      {"every third read interrupted, twice in a row",
       [](std::size_t k) { return k % 3 != 2 ? fails_with(EINTR) : at_most(2); }},
      {"one interrupted read at the start", in_order({fails_with(EINTR)})},
  };
  for (const auto& p : plans) {
    for (std::size_t n = 0; n < sequences.size(); ++n) {
      SCOPED_TRACE(std::string(p.label) + ", sequence " + std::to_string(n));
      faulty_file clean(contents, {});
      faulty_file faulty(contents, p.plan);
      int k = 0;
      for (const operation& op : sequences[n]) {
        SCOPED_TRACE("step " + std::to_string(++k));
        EXPECT_EQ(step(op, faulty.file), step(op, clean.file));
      }
      EXPECT_EQ(rest(faulty.file), rest(clean.file));
    }
  }
}

// A read that fails first is the operation's device_error, with nothing
// counted; the same operation then gives what it gives on the clean bytes,
// and the file ends with end_error, not with another device_error.
TEST(read_errors, AFailedReadIsOneDeviceError) {
  const struct {
    const char* label;
    operation op;
    const char* message;
  } cases[] = {
      {"get", o::get(), "a-textio:778"},
      {"get of a string", o::get_string(2), "a-textio:778"},
      {"get_line", o::get_line(5), "a-textio:778"},
      {"get_line, the function", o::get_whole_line(), "a-textio:778"},
      {"look_ahead", o::look_ahead(), "a-textio:962"},
      {"end_of_line", o::end_of_line(), "a-textio:778"},
      {"end_of_file", o::end_of_file(), "a-textio:778"},
      {"skip_line", o::skip_line(1), "a-textio:778"},
      {"skip_page", o::skip_page(), "a-textio:778"},
      {"set_col", o::set_col(2), "a-textio:778"},
      {"get_immediate", o::get_immediate(), "a-textio:516"},
      {"get_immediate not waiting", o::get_immediate_now(), "a-textio:567"},
      {"the stream read", o::read(4), "a-textio:1273"},
      // The probe that fills the buffer for a free-format field is the
      // first read of the skip.
      {"field input, free format", field(0), "a-textio:778"},
      {"field input, fixed field", field(3), "a-tigeau:101"},
  };
  for (int error : {EIO, EAGAIN}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.label) + (error == EIO ? ", EIO" : ", EAGAIN"));
      const std::string text = "12\n34\n";
      faulty_file faulty(text, in_order({fails_with(error)}));
      faulty_file clean(text, {});
      EXPECT_EQ(step(c.op, faulty.file),
                "\"!device_error " + std::string(c.message) + "\" 1 1 1 00");
      EXPECT_EQ(step(c.op, faulty.file), step(c.op, clean.file));
      EXPECT_EQ(rest(faulty.file), rest(clean.file));
      EXPECT_EQ(outcome(o::end_of_file(), faulty.file), "T");
      EXPECT_EQ(outcome(o::get(), faulty.file), "!end_error a-textio:409");
      EXPECT_EQ(outcome(field(0), faulty.file), "!end_error a-textio:409");
    }
  }
}

// Failures between the characters of a file: each is reported once, by the
// operation that meets it, and the file reads on from where it stood.
TEST(read_errors, FailuresWithinTheFile) {
  const struct {
    const char* label;
    std::string contents;
    std::vector<read_call> calls;
    std::vector<std::pair<operation, std::string>> steps;
  } cases[] = {
      {"between characters",
       "ab\ncd\n",
       {at_most(2), fails_with(EIO)},
       {{o::get(), "\"a\" 1 1 2 00"},
        {o::get(), "\"b\" 1 1 3 00"},
        {o::get(), "\"!device_error a-textio:778\" 1 1 3 00"},
        {o::get(), "\"c\" 1 2 2 00"},
        {o::get_whole_line(), "\"d\" 1 3 1 00"},
        {o::get(), "\"!end_error a-textio:409\" 1 3 1 00"}}},
      // get_line with a full string looks at what follows, and leaves a
      // failure there to the next read: the characters it stored come back.
      {"a failure that lasts",
       "ab\ncd\n",
       {at_most(2), fails_with(EIO), fails_with(EAGAIN), fails_with(EIO), fails_with(EIO)},
       {{o::get_line(2), "\"ab\" 1 1 3 00"},
        {o::look_ahead(), "\"!device_error a-textio:962\" 1 1 3 00"},
        {o::end_of_line(), "\"!device_error a-textio:778\" 1 1 3 00"},
        {o::get_immediate(), "\"!device_error a-textio:516\" 1 1 3 00"},
        {o::end_of_line(), "\"T\" 1 1 3 00"},
        {o::get_whole_line(), "\"\" 1 2 1 00"},
        {o::get_whole_line(), "\"cd\" 1 3 1 00"}}},
      {"after the line terminator that end_of_file took",
       "a\nbcd",
       {at_most(2), fails_with(EIO)},
       {{o::get(), "\"a\" 1 1 2 00"},
        {o::end_of_file(), "\"!device_error a-textio:778\" 1 1 2 10"},
        {o::end_of_file(), "\"F\" 1 1 2 10"},
        {o::read(8), "\"\nbcd\" 1 1 2 00"}}},
      {"bytes before a failing stream read come back, the failure with the next read",
       "abcdef",
       {at_most(3), fails_with(EIO), fails_with(EIO)},
       {{o::read(8), "\"abc\" 1 1 1 00"},
        {o::read(8), "\"!device_error a-textio:1273\" 1 1 1 00"},
        {o::read(8), "\"def\" 1 1 1 00"},
        {o::read(8), "\"\" 1 1 1 00"}}},
      // What a failing field had taken goes back: the next read reads the
      // field whole, from where the failing one began.
      {"in a field that the character steps read",
       "12 34\n",
       {at_most(1), at_most(1), fails_with(EIO)},
       {{field(0), "\"!device_error a-tigeau:101\" 1 1 1 00"},
        {field(0), "\"1200\" 1 1 3 00"},
        {field(0), "\"3400\" 1 1 6 00"},
        {field(0), "\"!end_error a-textio:409\" 1 2 1 00"}}},
      {"in a fixed field",
       "1234\n",
       {at_most(2), fails_with(EAGAIN)},
       {{field(4), "\"!device_error a-tigeau:101\" 1 1 1 00"},
        {field(2), "\"1200\" 1 1 3 00"},
        {field(2), "\"3400\" 1 1 5 00"}}},
      {"in a field after the blank lines of its skip",
       "\n \n  12.5\n",
       {at_most(3), at_most(3), fails_with(EIO)},
       {{field(0), "\"!device_error a-tigeau:101\" 1 1 1 00"}, {field(0), "\"1250\" 1 3 7 00"}}},
      {"in a line",
       "abcdef\ngh\n",
       {at_most(2), at_most(2), fails_with(EAGAIN)},
       {{o::get_whole_line(), "\"!device_error a-textio:778\" 1 1 1 00"},
        {o::get_line(3), "\"abc\" 1 1 4 00"},
        {o::get_whole_line(), "\"def\" 1 2 1 00"},
        {o::get_whole_line(), "\"gh\" 1 3 1 00"}}},
      {"in a line read into a buffer",
       "abcdef\n",
       {at_most(4), fails_with(EIO)},
       {{o::get_line(10), "\"!device_error a-textio:778\" 1 1 1 00"},
        {o::get_line(10), "\"abcdef\" 1 2 1 00"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    faulty_file f(c.contents, in_order(c.calls));
    int k = 0;
    for (const auto& [op, want] : c.steps) {
      SCOPED_TRACE("step " + std::to_string(++k));
      EXPECT_EQ(step(op, f.file), want);
    }
  }
}

// A read that fails inside a line or a field, at every read call in turn and
// at two calls in a row: the operation fails with device_error, and made
// again it gives what it gives on the clean bytes, with the same counters
// after it; every sequence of retries reads the clean file whole. The reads
// come one to three bytes at a time, so that the failures fall inside the
// lines and the fields.
TEST(read_errors, ARetryAfterAFailedReadReadsTheLineOrTheFieldWhole) {
  const std::string text = "a line of text\n  12345.67 -8.5\n\n\n   42 line\n" +
                           std::string(700, 'x') + "\n 1.5E1 7\nlast";
  std::string kept;
  const operation get_kept_line = [&kept](text_afcb* f) {
    get_line(f, kept);
    return kept;
  };
  const std::vector<operation> sequence = {
      o::get_line(6), o::get_whole_line(), field(0),        field(0), field(0),
      get_kept_line,  o::get_line(4),      get_kept_line,   field(0), o::get_line(3),
      field(3),       o::get_whole_line(), o::end_of_file()};
  std::vector<std::string> clean_steps;
  {
    faulty_file clean(text, [](std::size_t k) { return at_most(1 + k % 3); });
    for (const operation& op : sequence) clean_steps.push_back(step(op, clean.file));
    EXPECT_EQ(rest(clean.file), "");
  }
  // Enough calls to pass the whole file one byte at a time.
  const std::size_t calls = text.size() + 8;
  for (int error : {EIO, EAGAIN}) {
    for (std::size_t in_a_row : {1u, 2u}) {
      for (std::size_t fail_at = 0; fail_at < calls; ++fail_at) {
        SCOPED_TRACE("read " + std::to_string(fail_at) + (error == EIO ? ", EIO" : ", EAGAIN") +
                     ", " + std::to_string(in_a_row) + " in a row");
        faulty_file faulty(text, [=](std::size_t k) {
          return k >= fail_at && k < fail_at + in_a_row ? fails_with(error) : at_most(1 + k % 3);
        });
        for (std::size_t i = 0; i < sequence.size(); ++i) {
          std::string got = step(sequence[i], faulty.file);
          for (int retry = 0; got.starts_with("\"!device_error"); ++retry) {
            ASSERT_LT(retry, 2) << got;
            got = step(sequence[i], faulty.file);
          }
          ASSERT_EQ(got, clean_steps[i]) << "step " << i;
        }
        EXPECT_EQ(rest(faulty.file), "");
      }
    }
  }
}

// On a regular file a line end is followed by a look for a page terminator.
// The line has been read by then: a failure of that look leaves the line
// read and counted, and the page terminator to the next read. The file's
// descriptor is swapped for one open for writing only while that look
// reads, and swapped back after it.
TEST(read_errors, AFailedLookAfterALineOfARegularFile) {
  const struct {
    const char* label;
    operation op;
    std::string result;
  } cases[] = {
      {"get_line", o::get_whole_line(), "\"abc\" 1 2 1 00"},
      {"get_line into a buffer", o::get_line(8), "\"abc\" 1 2 1 00"},
      {"skip_line", o::skip_line(1), "\"\" 1 2 1 00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    temp_dir dir;
    const std::string path = dir.file("r.txt");
    { std::ofstream(path, std::ios::binary) << "abc\n\fd\n"; }
    std::FILE* s = std::fopen(path.c_str(), "r");
    ASSERT_NE(s, nullptr);
    char buffer[4];  // one read gives the first line exactly
    std::setvbuf(s, buffer, _IOFBF, sizeof buffer);
    text_afcb* f = nullptr;
    open(f, in_file, s);
    EXPECT_EQ(step(o::look_ahead(), f), "\"aF\" 1 1 1 00");
    const int fd = ::fileno(s);
    const int readable = ::dup(fd);
    const int writable = ::open(path.c_str(), O_WRONLY);
    ASSERT_EQ(::dup2(writable, fd), fd);
    EXPECT_EQ(step(c.op, f), c.result);
    ASSERT_EQ(::dup2(readable, fd), fd);
    ::close(readable);
    ::close(writable);
    EXPECT_EQ(step(o::get(), f), "\"d\" 2 1 2 00");
    EXPECT_EQ(step(o::get(), f), "\"!end_error a-textio:409\" 2 2 1 00");
    close(f);
  }
}

// A real pipe and a real signal: a handler installed without SA_RESTART
// interrupts the reader's blocking read, which is made again.
std::atomic<int> signals_taken{0};
extern "C" void take_signal(int) {
  signals_taken.fetch_add(1);
}

// Whether thread tid sleeps in a read, as the kernel tells.
bool blocked_in_read(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::ifstream call("/proc/self/task/" + std::to_string(tid) + "/syscall");
  std::string line, state;
  long number = -1;
  if (!std::getline(stat, line) || !(call >> number)) return false;
  const std::size_t paren = line.rfind(')');
  if (paren == std::string::npos) return false;
  std::istringstream(line.substr(paren + 1)) >> state;
  return state == "S" && number == SYS_read;
}

bool wait_for(const std::function<bool()>& condition) {
  for (int i = 0; i < 20000; ++i) {
    if (condition()) return true;
    ::usleep(500);
  }
  return false;
}

TEST(read_errors, ASignalDuringABlockingReadOfAPipe) {
  // An emulator shows its host's system calls, not the program's.
  if (!launcher().empty()) GTEST_SKIP() << "a cross build under emulation";
  {
    std::ifstream probe("/proc/self/syscall");
    long n;
    if (!(probe >> n)) GTEST_SKIP() << "the kernel does not show a thread's system call";
  }
  struct sigaction action {
  }, saved{};
  action.sa_handler = take_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &saved), 0);
  const struct {
    const char* label;
    operation op;
    const char* line;
    const char* result;
    const char* again;  // the same operation once more, at the end of the pipe
    const char* left;
  } cases[] = {
      {"get_line", o::get_whole_line(), "a line\n", "a line", "!end_error a-textio:631", ""},
      {"get", o::get(), "z\n", "z", "!end_error a-textio:409", ""},
      {"look_ahead", o::look_ahead(), "z\n", "zF", "zF", "z\n"},
      {"the stream read", o::read(4), "wxyz", "wxyz", "", ""},
      {"field input", field(0), " 12.5\n", "1250", "!end_error a-textio:409", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    text_afcb* f = nullptr;
    open(f, in_file, ::fdopen(fds[0], "r"));
    std::atomic<pid_t> tid{0};
    std::string result, again;
    signals_taken = 0;
    std::thread reader([&] {
      tid = static_cast<pid_t>(::syscall(SYS_gettid));
      result = outcome(c.op, f);
      again = outcome(c.op, f);
    });
    // The line goes in either way, so that the reader ends.
    EXPECT_TRUE(wait_for([&] { return tid != 0 && blocked_in_read(tid); }));
    ::pthread_kill(reader.native_handle(), SIGUSR1);
    EXPECT_TRUE(wait_for([&] { return signals_taken == 1 && blocked_in_read(tid); }));
    const std::string line = c.line;
    ASSERT_EQ(::write(fds[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
    ::close(fds[1]);
    reader.join();
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(again, c.again);
    EXPECT_EQ(rest(f), c.left);
    EXPECT_EQ(outcome(o::get(), f), "!end_error a-textio:409");
    close(f);
  }
  ::sigaction(SIGUSR1, &saved, nullptr);
}

}  // namespace
