// The window of the stream's buffer that get and the line readers take from
// in place: every operation gives the same results, failures, counters and
// flags through it as through the stream's calls alone (a file whose window
// is empty), on regular files and pipes, with buffers of many sizes; and the
// window stays right whatever else moves the stream.
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <coinfold/runtime/internal/file_services.h>

#include "tests/support/allocation_count.h"
#include "tests/text_io/input_support.h"

namespace {

using namespace coinfold::testing;
using namespace coinfold::text_io;
namespace rt = coinfold::runtime;

enum class on { both, regular, pipe };

const auto* const environment = ::testing::AddGlobalTestEnvironment(new run_time_environment);

void write_text(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

void close_window(text_afcb* f) {
  f->window_next = &impl::no_window;
  f->window_end = &impl::no_window;
}

bool has_window(const text_afcb* f) {
  return f->window_next != &impl::no_window;
}

// One operation, chosen by op, with its outcome as text.
std::string apply(text_afcb* f, int op, int arg, std::string& kept) {
  switch (op) {
    case 0:
    case 1:
    case 2:
      return outcome(ops::get(), f);
    case 3:
      return outcome(ops::get_string(static_cast<std::size_t>(arg % 6)), f);
    case 4:
      return outcome(ops::get_line(static_cast<std::size_t>(arg % 12)), f);
    case 5:
      return outcome(ops::get_line(static_cast<std::size_t>(arg % 300)), f);
    case 6:
      return outcome(ops::get_whole_line(), f);
    case 7:
      // The string the caller keeps, over lines of every length.
      return outcome(
                 [&kept](text_afcb* g) {
                   get_line(g, kept);
                   return kept;
                 },
                 f) +
             "|" + kept;
    case 8:
      return outcome(ops::look_ahead(), f);
    case 9:
      return outcome(ops::end_of_line(), f);
    case 10:
      return outcome(ops::end_of_page(), f);
    case 11:
      return outcome(ops::end_of_file(), f);
    case 12:
      return outcome(ops::skip_line(1 + arg % 2), f);
    case 13:
      return outcome(ops::set_col(1 + arg % 9), f);
    case 14:
      return outcome(ops::get_immediate(), f);
    case 15:
      return outcome(ops::read(static_cast<std::size_t>(arg % 5)), f);
    default:
      return outcome(ops::skip_page(), f);
  }
}

std::string state(const text_afcb* f) {
  return std::to_string(f->page) + "/" + std::to_string(f->line) + "/" + std::to_string(f->col) +
         flag(f->before_lm) + flag(f->before_lm_pm);
}

std::string rest_of(text_afcb* f) {
  std::string r;
  for (int c; (c = std::getc(f->stream)) != EOF;) r.push_back(static_cast<char>(c));
  return r;
}

// Contents with terminators close together and far apart, NUL and 255.
std::string random_text(std::mt19937& gen, std::size_t size) {
  static const char alphabet[] = {'a', 'b', '\n', '\n', '\f', '\0', '\xff', ' ', '\r', 'z'};
  std::string s;
  std::uniform_int_distribution<int> pick(0, sizeof alphabet - 1), run(0, 9);
  while (s.size() < size) {
    if (run(gen) == 0) {
      s.append(std::uniform_int_distribution<std::size_t>(1, 700)(gen), 'q');
    } else {
      s.push_back(alphabet[pick(gen)]);
    }
  }
  return s;
}

// Two files on the same contents, one with its window and one without, each
// step on both. Buffers of a few bytes make the window end and fill again
// inside lines and between a line terminator and a page terminator.
TEST(window, EveryOperationAsThroughTheStreamsCalls) {
  std::mt19937 gen(20261220);
  const std::size_t buffers[] = {0, 1, 3, 7, 64, 4096};
  int rounds = 0;
  for (source kind : {source::regular, source::pipe}) {
    for (std::size_t buffer : buffers) {
      for (int run = 0; run < 8; ++run, ++rounds) {
        SCOPED_TRACE(std::string(source_name(kind)) + ", buffer " + std::to_string(buffer) +
                     ", run " + std::to_string(run));
        const std::string text = random_text(gen, 1 + gen() % 3000);
        input_file windowed(kind, text), plain(kind, text);
        for (text_afcb* f : {windowed.file, plain.file}) {
          if (buffer != 0) std::setvbuf(f->stream, nullptr, _IOFBF, buffer);
          // Some runs start the counters where the next step fails.
          if (run % 4 == 3) f->col = count_last - 2;
          if (run % 4 == 2) f->line = count_last - 1;
        }
        close_window(plain.file);
        std::string kept_w, kept_p;
        for (int step = 0; step < 200; ++step) {
          const int op = static_cast<int>(gen() % 17), arg = static_cast<int>(gen() % 1000);
          SCOPED_TRACE("step " + std::to_string(step) + ", operation " + std::to_string(op));
          ASSERT_EQ(apply(windowed.file, op, arg, kept_w), apply(plain.file, op, arg, kept_p));
          ASSERT_EQ(state(windowed.file), state(plain.file));
        }
        EXPECT_FALSE(has_window(plain.file));
        EXPECT_EQ(rest_of(windowed.file), rest_of(plain.file));
      }
    }
  }
  EXPECT_EQ(rounds, 96);
}

// The window is the stream's own pointers, so every other way of moving the
// stream is seen by the next get: a push-back (into the buffer or beside it),
// a seek, a reset, the stream read, immediate input, the C library's own
// reads, and a second handle on the same stream.
TEST(window, FollowsEveryOtherMoveOfTheStream) {
  const struct {
    const char* label;
    std::string text;
    void (*move)(text_afcb*& f);
    std::string then;  // characters get gives after the move
  } cases[] = {
      {"push-back of the character read", "abcd",
       [](text_afcb*& f) { std::ungetc(get(f), f->stream); }, "abcd"},
      {"push-back of another character", "abcd",
       [](text_afcb*& f) {
         (void)get(f);
         std::ungetc('x', f->stream);
       },
       "xbcd"},
      {"seek", "abcdef", [](text_afcb*& f) { std::fseek(f->stream, 4, SEEK_SET); }, "ef"},
      {"reset", "abcdef",
       [](text_afcb*& f) {
         (void)get(f);
         (void)get(f);
         reset(f);
       },
       "abcdef"},
      {"stream read", "abcdef",
       [](text_afcb*& f) {
         char two[2];
         (void)f->read(std::as_writable_bytes(std::span<char>(two)));
       },
       "cdef"},
      {"immediate input", "abc", [](text_afcb*& f) { (void)get_immediate(f); }, "bc"},
      {"the C library's own reads", "abcdef",
       [](text_afcb*& f) {
         (void)std::getc(f->stream);
         char three[3];
         (void)std::fread(three, 1, 3, f->stream);
       },
       "ef"},
  };
  temp_dir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = dir.file("moved.txt");
    write_text(path, c.text);
    text_afcb* f = nullptr;
    open(f, in_file, path, "shared=no");
    EXPECT_EQ(get(f), c.text[0]);
    std::fseek(f->stream, 0, SEEK_SET);
    c.move(f);
    std::string got;
    for (std::size_t i = 0; i < c.then.size(); ++i) got.push_back(get(f));
    EXPECT_EQ(got, c.then);
    EXPECT_TRUE(end_of_file(f));
    close(f);
  }
}

TEST(window, TwoHandlesOnOneStreamTakeInTurn) {
  temp_dir dir;
  const std::string path = dir.file("shared.txt");
  write_text(path, "abcdef\nghi\n");
  text_afcb* one = nullptr;
  text_afcb* two = nullptr;
  open(one, in_file, path, "shared=yes");
  open(two, in_file, path, "shared=yes");
  ASSERT_EQ(one->stream, two->stream);
  EXPECT_EQ(get(one), 'a');
  EXPECT_EQ(get(two), 'b');
  EXPECT_EQ(get(one), 'c');
  char line[8];
  EXPECT_EQ(std::string(line, get_line(two, line)), "def");
  EXPECT_EQ(get(one), 'g');
  EXPECT_EQ(get_line(two), "hi");
  EXPECT_EQ(one->col, 4);
  EXPECT_EQ(two->line, 3);
  close(two);
  EXPECT_TRUE(end_of_file(one));
  close(one);
}

// While a line terminator that a look-ahead took is pending the window
// shows nothing, so that get passes the terminator first; every operation
// that passes it or gives it back shows the stream's buffer again.
TEST(window, APendingLineTerminatorEmptiesTheWindowUntilItIsPassed) {
  if (!rt::host::shows_read_ahead) GTEST_SKIP() << "the C library does not show its buffer";
  const auto shows = [](const text_afcb* f) { return *f->window_next < *f->window_end; };
  const struct {
    const char* label;
    operation pass;
  } cases[] = {
      {"get", ops::get()},
      {"get_line", ops::get_whole_line()},
      {"get_line into a buffer", ops::get_line(4)},
      {"skip_line", ops::skip_line()},
      {"get_immediate", ops::get_immediate()},
      {"the stream read", ops::read(1)},
      {"set_col", ops::set_col(1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    input_file in(source::regular, "a\nbcdef\n");
    EXPECT_EQ(get(in.file), 'a');
    EXPECT_TRUE(shows(in.file));
    EXPECT_FALSE(end_of_file(in.file));
    ASSERT_TRUE(in.file->before_lm);
    EXPECT_FALSE(shows(in.file));
    outcome(c.pass, in.file);
    EXPECT_FALSE(in.file->before_lm);
    EXPECT_TRUE(shows(in.file));
  }
}

// A file opened or reset for output has the empty window, and get fails the
// read checks there, as it does on a closed file.
TEST(window, OnlyAFileThatIsReadHasOne) {
  temp_dir dir;
  const std::string path = dir.file("modes.txt");
  write_text(path, "abc\n");
  text_afcb* f = nullptr;
  open(f, in_file, path);
  EXPECT_EQ(get(f), 'a');
  EXPECT_EQ(has_window(f), rt::host::shows_read_ahead);
  reset(f, out_file);
  EXPECT_FALSE(has_window(f));
  EXPECT_EQ(outcome(ops::get(), f), "!mode_error s-fileio:176");
  reset(f, in_file);
  EXPECT_EQ(has_window(f), rt::host::shows_read_ahead);
  EXPECT_EQ(outcome(ops::get(), f), "!end_error a-textio:409");
  close(f);
  EXPECT_EQ(outcome(ops::get(), f), "!status_error s-fileio:174");
  EXPECT_FALSE(has_window(standard_output()));
  EXPECT_EQ(has_window(standard_input()), rt::host::shows_read_ahead);
}

// The string the caller keeps: it becomes each line, it keeps its room, and
// after a failure it is empty.
TEST(window, GetLineIntoAKeptString) {
  const std::string longer(5000, 'l');
  const struct {
    const char* label;
    on sources;
    std::string text;
    std::vector<std::string> lines;  // what each get_line leaves in the string, or its failure
    count page, line, col;
  } cases[] = {
      {"shorter after longer",
       on::both,
       "abcdefgh\nxy\n\nz",
       {"abcdefgh", "xy", "", "z", "!end_error"},
       1,
       5,
       1},
      {"a line longer than the stream's buffer",
       on::both,
       longer + "\nend\n",
       {longer, "end"},
       1,
       3,
       1},
      {"a page terminator after a line", on::regular, "a\n\fb\n", {"a", "b"}, 2, 2, 1},
      {"a page terminator after a line, on a pipe", on::pipe, "a\n\fb\n", {"a", "\fb"}, 1, 3, 1},
      {"a page terminator inside a line is a character", on::both, "a\fb\n", {"a\fb"}, 1, 2, 1},
  };
  for (source kind : {source::regular, source::pipe}) {
    for (const auto& c : cases) {
      if ((c.sources == on::regular && kind != source::regular) ||
          (c.sources == on::pipe && kind != source::pipe))
        continue;
      SCOPED_TRACE(std::string(c.label) + " on a " + source_name(kind));
      input_file in(kind, c.text);
      std::string kept = "left from before";
      for (const std::string& want : c.lines) {
        try {
          get_line(in.file, kept);
          EXPECT_EQ(kept, want);
        } catch (const rt::failure& x) {
          EXPECT_EQ(want, "!end_error");
          EXPECT_EQ(x.id(), &rt::end_error);
          EXPECT_EQ(kept, "");
        }
      }
      EXPECT_EQ(in.file->page, c.page);
      EXPECT_EQ(in.file->line, c.line);
      EXPECT_EQ(in.file->col, c.col);
    }
  }
}

// A string with room for the line is not allocated again.
TEST(window, GetLineIntoAKeptStringReusesItsRoom) {
  std::string text;
  for (int i = 0; i < 200; ++i)
    text += std::string(static_cast<std::size_t>(1 + i % 150), 'k') + "\n";
  input_file in(source::regular, text);
  std::string kept;
  kept.reserve(150);
  const long before = allocation_count();
  for (int i = 0; i < 200; ++i) get_line(in.file, kept);
  EXPECT_EQ(allocation_count() - before, 0);
  EXPECT_EQ(kept, std::string(1 + 199 % 150, 'k'));
  EXPECT_EQ(in.file->line, 201);
}

// The forms without a file read current_in.
TEST(window, GetLineIntoAKeptStringFromCurrentInput) {
  input_file in(source::regular, "one\ntwo\n");
  text_afcb* const saved = current_input();
  set_input(in.file);
  std::string kept;
  get_line(kept);
  EXPECT_EQ(kept, "one");
  EXPECT_EQ(get(), 't');
  get_line(kept);
  EXPECT_EQ(kept, "wo");
  set_input(saved);
}

}  // namespace
