// Text output on real files: bytes written, counters, layout limits and
// the failures of each operation.
#include <functional>
#include <random>
#include <string>

#include "tests/text_io/text_support.h"

namespace {

using namespace coinfold::testing;
using namespace coinfold::text_io;

// The initializer runs before main, so the environment is registered before the first test starts.
// GoogleTest takes ownership of the object; nothing here deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new run_time_environment);

struct counters {
  count page, line, col;
};

// Reads the fields themselves, not page(), line() and col(), and uses EXPECT so that one wrong
// counter does not hide the other two.
void expect_counters(const text_afcb* f, counters c) {
  EXPECT_EQ(f->page, c.page);
  EXPECT_EQ(f->line, c.line);
  EXPECT_EQ(f->col, c.col);
}

using text_output = text_file_test;

// The empty put must cause no write at all, so the list holds the text and its terminator only.
// "ab" then leaves an open line at column 3, which close has to end with one more "\n".
TEST_F(text_output, StringIsOneBlockAndAdvancesTheColumn) {
  recording_stream rec;
  open(file, out_file, rec.stream());
  put(file, "      3000.0000");
  new_line(file);
  put(file, "");
  EXPECT_EQ(rec.writes(), (std::vector<std::string>{"      3000.0000", "\n"}));
  expect_counters(file, {1, 2, 1});
  put(file, "ab");
  EXPECT_EQ(file->col, 3);
  tio::close(file);
  EXPECT_EQ(rec.writes().back(), "\n");
}

TEST_F(text_output, LineLengthWrapsBeforeTheCharacterThatWouldPassIt) {
  open_out();
  set_line_length(file, 3);
  put(file, "abcd");
  expect_counters(file, {1, 2, 2});
  EXPECT_EQ(contents(), "abc\nd");
}

TEST_F(text_output, LineLengthZeroSwitchesWrappingOff) {
  open_out();
  set_line_length(file, 2);
  put(file, "abc");
  set_line_length(file, 0);
  put(file, "defg");
  EXPECT_EQ(line_length(file), 0);
  expect_counters(file, {1, 2, 6});
  EXPECT_EQ(contents(), "ab\ncdefg");
}

TEST_F(text_output, PageLengthAddsAPageTerminatorAfterTheLastLine) {
  const struct {
    const char* label;
    count line_length;
    std::function<void(text_afcb*, std::string_view)> write_line;
  } cases[] = {
      {"put_line", 0, [](text_afcb* f, std::string_view s) { put_line(f, s); }},
      {"put and new_line", 0,
       [](text_afcb* f, std::string_view s) {
         put(f, s);
         new_line(f);
       }},
      {"put_line with a line length", 5, [](text_afcb* f, std::string_view s) { put_line(f, s); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    open_out();
    set_page_length(file, 2);
    set_line_length(file, c.line_length);
    for (const char* s : {"a", "b", "c"}) c.write_line(file, s);
    expect_counters(file, {2, 2, 1});
    EXPECT_EQ(closed_contents(), "a\nb\n\fc\n");
  }
}

TEST_F(text_output, NewLineWithSpacingCountsEveryLineAndPage) {
  open_out();
  set_page_length(file, 2);
  put(file, "x");
  new_line(file, 5);
  expect_counters(file, {3, 2, 1});
  EXPECT_EQ(contents(), "x\n\n\f\n\n\f\n");
}

// A page needs at least one line, so a fresh page gets "\n" before "\f". After a finished line the
// "\f" stands alone, because another "\n" would add an empty line.
TEST_F(text_output, NewPageEndsAnOpenLineOrAnEmptyPage) {
  const struct {
    const char* label;
    std::function<void(text_afcb*)> before;
    const char* expected;
  } cases[] = {
      {"fresh file", [](text_afcb*) {}, "\n\f"},
      {"after put", [](text_afcb* f) { put(f, "x"); }, "x\n\f"},
      {"after new_line", [](text_afcb* f) { new_line(f); }, "\n\f"},
      {"after two lines", [](text_afcb* f) { put_line(f, "a"), put_line(f, "b"); }, "a\nb\n\f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    open_out();
    c.before(file);
    new_page(file);
    expect_counters(file, {2, 1, 1});
    EXPECT_EQ(contents(), c.expected);
    file->line = 2;  // no terminator at close
    tio::close(file);
  }
}

// From column 3, going to 5 takes two spaces. From column 7, going back to 5 ends the line and
// pads with four spaces on the next one.
TEST_F(text_output, SetColPadsOrStartsANewLine) {
  const struct {
    const char* label;
    const char* before;
    positive_count to;
    const char* expected;
    counters after;
  } cases[] = {
      {"forward", "ab", 5, "ab  ", {1, 1, 5}},
      {"same column", "ab", 3, "ab", {1, 1, 3}},
      {"backward", "abcdef", 5, "abcdef\n    ", {1, 2, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    open_out();
    put(file, c.before);
    set_col(file, c.to);
    expect_counters(file, c.after);
    EXPECT_EQ(contents(), c.expected);
    // Makes the file look as if its last line were ended, so that close has no terminator to add.
    file->col = 1, file->line = 2;
    tio::close(file);
  }
}

// The limit itself is a valid target: 8 passes with line length 8, while 10 is a layout error.
// Zero is no column at all and raises a different exception.
TEST_F(text_output, SetColChecksItsTarget) {
  open_out();
  set_line_length(file, 8);
  expect_failure([&] { set_col(file, 10); }, &rt::layout_error, "a-textio:1352");
  expect_failure([&] { set_col(file, 0); }, &rt::constraint_error, "a-textio:1339 explicit raise");
  set_col(file, 8);
  EXPECT_EQ(file->col, 8);
}

TEST_F(text_output, SetLineMovesByLinesOrByAPage) {
  const struct {
    const char* label;
    int lines_before;
    positive_count to;
    const char* expected;
    counters after;
  } cases[] = {
      {"back to line 1", 2, 1, "\n\n\f", {2, 1, 1}},
      {"back to line 2", 2, 2, "\n\n\f\n", {2, 2, 1}},
      {"same line", 2, 3, "\n\n", {1, 3, 1}},
      {"forward", 0, 3, "\n\n", {1, 3, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    open_out();
    for (int i = 0; i < c.lines_before; ++i) new_line(file);
    set_line(file, c.to);
    expect_counters(file, c.after);
    EXPECT_EQ(closed_contents(), c.expected);
  }
}

TEST_F(text_output, SetLineChecksItsTarget) {
  open_out();
  set_page_length(file, 2);
  expect_failure([&] { set_line(file, 3); }, &rt::layout_error, "a-textio:1477");
  expect_failure([&] { set_line(file, 0); }, &rt::constraint_error, "a-textio:1466 explicit raise");
  expect_failure([&] { set_line_length(file, -1); }, &rt::constraint_error,
                 "a-textio:1511 explicit raise");
  expect_failure([&] { set_page_length(file, -1); }, &rt::constraint_error,
                 "a-textio:1544 explicit raise");
  expect_failure([&] { new_line(file, 0); }, &rt::constraint_error, "a-textio:901 explicit raise");
  // The refused calls must have had no effect: nothing moved, and the page length is still 2
  // despite the attempt to set -1.
  expect_counters(file, {1, 1, 1});
  EXPECT_EQ(page_length(file), 2);
}

// On an input file the layout operations read their way forward.
TEST_F(text_output, SetColAndSetLineOnInputReadForward) {
  const struct {
    const char* label;
    const char* text;
    std::function<void(text_afcb*)> op;
    counters after;
    const char* rest;
  } cases[] = {
      {"set_col forward", "ab\ncd\n", [](text_afcb* f) { set_col(f, 2); }, {1, 1, 2}, "b\ncd\n"},
      {"set_col past a line end", "\nxy", [](text_afcb* f) { set_col(f, 1); }, {1, 2, 1}, "xy"},
      {"set_col past a page end", "\fxy", [](text_afcb* f) { set_col(f, 1); }, {2, 1, 1}, "xy"},
      {"set_line forward", "a\nb\nc\n", [](text_afcb* f) { set_line(f, 3); }, {1, 3, 1}, "c\n"},
      {"set_line on its line", "a\n", [](text_afcb* f) { set_line(f, 1); }, {1, 1, 1}, "a\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::FILE* w = std::fopen(path.c_str(), "w");
    std::fputs(c.text, w);
    std::fclose(w);
    open_with("r", in_file);
    c.op(file);
    expect_counters(file, c.after);
    // Sixteen bytes hold more than the longest remaining text, so surplus unread input would show
    // up too. A character taken by the operation as look-ahead and not given back would be missing
    // here.
    std::byte rest[16];
    std::size_t n = file->read(rest);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rest), n), c.rest);
    tio::close(file);
  }
  open_with("r", in_file);
  expect_failure([&] { set_col(file, 9); }, &rt::end_error, "a-textio:1394");
  tio::close(file);
  open_with("r", in_file);
  expect_failure([&] { set_line(file, 9); }, &rt::end_error, "a-textio:1596");
}

// The fields are set by hand because the limit cannot be reached by writing in reasonable time.
// From count_last - 1 there is room for one character: "xy" is refused whole, and "x" then lands
// exactly on count_last.
TEST_F(text_output, CountersNeverPassTheirLastValue) {
  open_out();
  file->col = count_last;
  expect_failure([&] { put(file, 'x'); }, &rt::layout_error, "count overflow");
  file->col = count_last - 1;
  expect_failure([&] { put(file, "xy"); }, &rt::layout_error, "count overflow");
  put(file, "x");
  EXPECT_EQ(file->col, count_last);
  file->line = count_last;
  expect_failure([&] { put_line(file, "y"); }, &rt::layout_error, "count overflow");
  // Longer than the 512 characters that put_line sends in its last block, so this takes the path
  // with an earlier block. The refusal has to come before that block goes out, as the contents
  // check below confirms.
  expect_failure([&] { put_line(file, std::string(600, 'z')); }, &rt::layout_error,
                 "count overflow");
  expect_failure([&] { new_line(file); }, &rt::layout_error, "count overflow");
  // Also where the page would end and set the line back to 1.
  set_page_length(file, 5);
  expect_failure([&] { new_line(file); }, &rt::layout_error, "count overflow");
  EXPECT_EQ(contents(), "x");
  // Brings the counters back to an ended line well below the limit, so that closing the file needs
  // no terminator and cannot overflow.
  set_page_length(file, 0);
  file->col = 1;
  file->line = 2;
}

// Put does not interpret what it writes. Both characters advance the column, giving 3, while line
// and page stay at 1 although the bytes are those of terminators.
TEST_F(text_output, TerminatorCharactersPutAsCharactersCountAsColumns) {
  open_out();
  put(file, '\n');
  put(file, "\f");
  expect_counters(file, {1, 1, 3});
  EXPECT_EQ(contents(), "\n\f");
}

// The largest block is 512 characters plus "\n" and "\f", which makes 514. Longer text sends its
// excess first: 2000 characters go out as 1488, then 512 with both terminators.
TEST_F(text_output, PutLineGoesOutInOneBlockOfAtMost514Bytes) {
  const struct {
    const char* label;
    std::size_t length;
    count page_length;
    std::vector<std::size_t> write_sizes;
  } cases[] = {
      {"empty", 0, 0, {1}},
      {"512 characters", 512, 0, {513}},
      {"512 characters ending the page", 512, 1, {514}},
      {"513 characters", 513, 0, {1, 513}},
      {"2000 characters ending the page", 2000, 1, {1488, 514}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    recording_stream rec;
    open(file, out_file, rec.stream());
    set_page_length(file, c.page_length);
    std::string s(c.length, 'x');
    // A repeating alphabet makes a lost, repeated or swapped block visible in the comparison,
    // which a run of equal characters would not.
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>('a' + i % 26);
    put_line(file, s);
    std::string expected = s + "\n" + (c.page_length ? "\f" : "");
    std::string all;
    std::vector<std::size_t> sizes;
    for (const auto& w : rec.writes()) all += w, sizes.push_back(w.size());
    EXPECT_EQ(sizes, c.write_sizes);
    EXPECT_EQ(all, expected);
    expect_counters(file, c.page_length ? counters{2, 1, 1} : counters{1, 2, 1});
    tio::close(file);
  }
}

// The stream's own write bypasses the text layer: two bytes go out unchanged, no column is
// counted, and the carriage return is kept.
TEST_F(text_output, StreamWriteIsRawAndLeavesTheCounters) {
  open_out();
  const std::byte bytes[] = {std::byte{13}, std::byte{10}};
  file->write(bytes);
  expect_counters(file, {1, 1, 1});
  EXPECT_EQ(contents(), "\r\n");
}

// Every operation on a file that is not open, or open for input.
TEST(text_output_checks, NullAndInputFilesAreRefused) {
  // checks_mode is true for the operations that need an output file, which must also refuse
  // standard input with mode_error. The others also make sense on input and need only an open
  // file, hence their different null message.
  const struct {
    const char* label;
    std::function<void(text_afcb*)> op;
    const char* null_message;
    bool checks_mode;
  } cases[] = {
      {"put character", [](text_afcb* f) { put(f, 'x'); }, "s-fileio:187", true},
      {"put empty string", [](text_afcb* f) { put(f, ""); }, "s-fileio:187", true},
      {"put_line", [](text_afcb* f) { put_line(f, "x"); }, "s-fileio:187", true},
      {"new_line", [](text_afcb* f) { new_line(f); }, "s-fileio:187", true},
      {"new_page", [](text_afcb* f) { new_page(f); }, "s-fileio:187", true},
      {"set_line_length", [](text_afcb* f) { set_line_length(f, 1); }, "s-fileio:187", true},
      {"set_page_length", [](text_afcb* f) { set_page_length(f, 1); }, "s-fileio:187", true},
      {"line_length", [](text_afcb* f) { line_length(f); }, "s-fileio:187", true},
      {"page_length", [](text_afcb* f) { page_length(f); }, "s-fileio:187", true},
      {"set_output", [](text_afcb* f) { set_output(f); }, "s-fileio:187", true},
      {"set_error", [](text_afcb* f) { set_error(f); }, "s-fileio:187", true},
      {"flush", [](text_afcb* f) { flush(f); }, "s-fileio:187", true},
      {"set_col", [](text_afcb* f) { set_col(f, 1); }, "s-fileio:163", false},
      {"set_line", [](text_afcb* f) { set_line(f, 2); }, "s-fileio:163", false},
      {"col", [](text_afcb* f) { col(f); }, "s-fileio:163", false},
      {"line", [](text_afcb* f) { line(f); }, "s-fileio:163", false},
      {"page", [](text_afcb* f) { page(f); }, "s-fileio:163", false},
      {"terminate_line", [](text_afcb* f) { terminate_line(f); }, "s-fileio:163", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    expect_failure([&] { c.op(nullptr); }, &rt::status_error, c.null_message);
    if (c.checks_mode)
      expect_failure([&] { c.op(standard_input()); }, &rt::mode_error, "s-fileio:189");
  }
  // Both arguments are bad here, and the spacing wins: it is checked before the file, so the
  // result is constraint_error and not status_error.
  expect_failure([] { new_line(static_cast<text_afcb*>(nullptr), 0); }, &rt::constraint_error,
                 "a-textio:901 explicit raise");
  const std::byte b[] = {std::byte{'x'}};
  expect_failure([&] { standard_input()->write(b); }, &rt::mode_error, "a-textio:1835");
  // The set_output calls refused above, with a null and with an input file, must not have replaced
  // the current output.
  EXPECT_EQ(current_output(), standard_output());
}

// A device that takes nothing: each failed write leaves the counters as
// they were.
class full_device : public ::testing::Test {
 protected:
  text_afcb* file = nullptr;
  void SetUp() override {
    std::FILE* s = std::fopen("/dev/full", "w");
    // If the device cannot be opened, the test body is skipped but TearDown still runs, which is
    // why TearDown accepts a null file.
    ASSERT_NE(s, nullptr);
    // append_file: at close terminate_line has nothing to write.
    open(file, append_file, s, "", "/dev/full");
    // With buffering, stdio could accept the bytes and report the error only at a later flush.
    // Unbuffered, the failure appears in the operation that wrote.
    make_unbuffered(file);
  }
  void TearDown() override {
    // The current output is shared by the whole process, so it has to be put back before this file
    // is closed. Otherwise later tests would start with no current output.
    if (current_output() == file) set_output(standard_output());
    if (!file) return;
    // A test may have left the line open. Closing would then try to write a terminator, which this
    // device refuses, and the file would stay open.
    file->col = 1;
    tio::close(file);
  }
};

// The cases can share one file because each must leave it at {1, 1, 1}. Operations built from
// several writes, such as set_col(4) or new_line with spacing 3, fail at their first one and so
// count nothing.
TEST_F(full_device, FailedWritesChangeNoCounter) {
  const struct {
    const char* label;
    std::function<void(text_afcb*)> op;
    const char* message;
  } cases[] = {
      {"put character", [](text_afcb* f) { put(f, 'x'); }, "a-textio:1052"},
      {"put string", [](text_afcb* f) { put(f, "abc"); }, "s-fileio:1083"},
      {"put_line", [](text_afcb* f) { put_line(f, "abc"); }, "s-fileio:1083"},
      {"long put_line", [](text_afcb* f) { put_line(f, std::string(600, 'x')); }, "s-fileio:1083"},
      {"new_line", [](text_afcb* f) { new_line(f, 3); }, "a-textio:1194"},
      {"new_page", [](text_afcb* f) { new_page(f); }, "a-textio:1194"},
      {"set_col", [](text_afcb* f) { set_col(f, 4); }, "a-textio:1052"},
      {"set_line", [](text_afcb* f) { set_line(f, 4); }, "a-textio:1194"},
      {"putc", [](text_afcb* f) { putc('x', f); }, "a-textio:1194"},
      {"stream write",
       [](text_afcb* f) {
         const std::byte b[] = {std::byte{'x'}};
         f->write(b);
       },
       "a-textio:1860"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    expect_failure([&] { c.op(file); }, &rt::device_error, c.message);
    expect_counters(file, {1, 1, 1});
  }
}

// Writing a character to the current output reports a different place than writing it to a named
// file, 1069 against 1052. The string form reports the same one both ways.
TEST_F(full_device, PutCharacterWithoutAFileHasItsOwnMessage) {
  set_output(file);
  expect_failure([] { put('x'); }, &rt::device_error, "a-textio:1069");
  expect_failure([] { put("x"); }, &rt::device_error, "s-fileio:1083");
  EXPECT_EQ(col(), 1);
}

TEST_F(full_device, CloseThatCannotEndTheLineLeavesTheFileOpen) {
  // Column 2 marks the line as open, which obliges close to write a terminator. The close goes
  // through a copy of the pointer, so file still holds the original for the comparisons and for
  // TearDown.
  file->col = 2;
  text_afcb* handle = file;
  expect_failure([&] { tio::close(handle); }, &rt::device_error, "a-textio:1194");
  EXPECT_EQ(handle, file);
  EXPECT_EQ(open_files, file);
}

// The stream takes "ab" and one "\n", three bytes, and refuses the second terminator. The line
// already ended is counted, giving 2, but col stays 3 because it is reset only after the full
// spacing.
TEST_F(text_output, ALineCountedBeforeAFailedTerminatorStaysCounted) {
  recording_stream rec(3);
  open(file, out_file, rec.stream());
  put(file, "ab");
  expect_failure([&] { new_line(file, 3); }, &rt::device_error, "a-textio:1194");
  expect_counters(file, {1, 2, 3});
  EXPECT_EQ(rec.writes(), (std::vector<std::string>{"ab", "\n"}));
  // The stream accepts no more bytes, so the line is marked as ended to let close succeed without
  // writing.
  file->col = 1;
  tio::close(file);
}

// What terminate_line adds, once, and what close adds after it.
TEST_F(text_output, TerminateLineEndsOnlyAnUnendedLastLine) {
  // An output file that was never written still gets one "\n", while a fresh append file gets
  // nothing. After an ended line or page there is nothing to add, including when set_line ended
  // the page.
  const struct {
    const char* label;
    const char* fopen_mode;
    file_mode mode;
    std::function<void(text_afcb*)> before;
    const char* bytes;
  } cases[] = {
      {"fresh output file", "w", out_file, [](text_afcb*) {}, "\n"},
      {"open line", "w", out_file, [](text_afcb* f) { put(f, "x"); }, "x\n"},
      {"ended line", "w", out_file, [](text_afcb* f) { new_line(f); }, "\n"},
      {"ended page", "w", out_file, [](text_afcb* f) { new_page(f); }, "\n\f"},
      {"page ended by set_line", "w", out_file,
       [](text_afcb* f) {
         put(f, "a");
         new_line(f);
         set_line(f, 1);
       },
       "a\n\f"},
      {"fresh append file", "a", append_file, [](text_afcb*) {}, ""},
      {"open line of an append file", "a", append_file, [](text_afcb* f) { put(f, "y"); }, "y\n"},
      {"input file", "r", in_file, [](text_afcb*) {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    {
      // Empties the file, and makes sure it exists, since opening with "r" needs an existing file
      // and "a" would keep the bytes of the case before.
      std::FILE* s = std::fopen(path.c_str(), "w");
      std::fclose(s);
    }
    open_with(c.fopen_mode, c.mode);
    c.before(file);
    terminate_line(file);
    if (c.mode != in_file) {
      // The second call must find the line ended and add nothing. The final comparison also covers
      // close, so a terminator added twice by either would show.
      terminate_line(file);
      EXPECT_EQ(file->col, 1);
    }
    EXPECT_EQ(closed_contents(), c.bytes);
  }
}

TEST_F(text_output, SpacingOverShortPages) {
  const struct {
    const char* label;
    count page_length;
    count line;
    positive_count spacing;
    const char* bytes;
    counters after;
  } cases[] = {
      {"a page of one line", 1, 1, 2, "\n\f\n\f", {3, 1, 1}},
      {"the page ends on the way", 2, 1, 3, "\n\n\f\n", {2, 2, 1}},
      {"the page ends at the last", 3, 2, 2, "\n\n\f", {2, 1, 1}},
      {"no page length", 0, 1, 3, "\n\n\n", {1, 4, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    open_out();
    set_page_length(file, c.page_length);
    for (count l = 1; l < c.line; ++l) new_line(file);
    // Reaching the start line writes terminators of its own, so the bytes up to here are cut off
    // and only those of the call under test are compared.
    const std::string before = contents();
    new_line(file, c.spacing);
    EXPECT_EQ(contents().substr(before.size()), c.bytes);
    expect_counters(file, c.after);
    tio::close(file);
  }
}

// Setting the limit neither moves the column nor breaks the existing line: col stays 7 with limit
// 3. The next character finds 7 > 3 and wraps.
TEST_F(text_output, ANewLineLengthAppliesFromTheNextCharacter) {
  open_out();
  put(file, "abcdef");
  set_line_length(file, 3);
  EXPECT_EQ(file->col, 7);
  put(file, 'x');
  expect_counters(file, {1, 2, 2});
  // A field that fits exactly stays on its line.
  put(file, "yz");
  expect_counters(file, {1, 2, 4});
  put(file, 'w');
  expect_counters(file, {1, 3, 2});
  EXPECT_EQ(contents(), "abcdef\nxyz\nw");
}

// The forms without a file argument once the current output is closed.
TEST_F(text_output, FormsWithoutAFileOnAClosedCurrentOutput) {
  open_out();
  set_output(file);
  tio::close(file);
  // Must hold before the cases run, otherwise they would write to a real output instead of being
  // refused.
  ASSERT_EQ(current_output(), nullptr);
  EXPECT_EQ(current_output_ref(), nullptr);
  // A valid argument leads to status_error because no file is there. An argument out of range is
  // found first, so the zero and -1 cases give constraint_error even without a file.
  const struct {
    const char* label;
    std::function<void()> op;
    rt::exception_id id;
    const char* message;
  } cases[] = {
      {"put character", [] { put('x'); }, &rt::status_error, "s-fileio:187"},
      {"put string", [] { put("x"); }, &rt::status_error, "s-fileio:187"},
      {"put empty string", [] { put(""); }, &rt::status_error, "s-fileio:187"},
      {"put_line", [] { put_line("x"); }, &rt::status_error, "s-fileio:187"},
      {"new_line", [] { new_line(); }, &rt::status_error, "s-fileio:187"},
      {"new_page", [] { new_page(); }, &rt::status_error, "s-fileio:187"},
      {"set_line_length", [] { set_line_length(2); }, &rt::status_error, "s-fileio:187"},
      {"set_page_length", [] { set_page_length(2); }, &rt::status_error, "s-fileio:187"},
      {"line_length", [] { (void)line_length(); }, &rt::status_error, "s-fileio:187"},
      {"page_length", [] { (void)page_length(); }, &rt::status_error, "s-fileio:187"},
      {"flush", [] { flush(); }, &rt::status_error, "s-fileio:187"},
      {"col", [] { (void)col(); }, &rt::status_error, "s-fileio:163"},
      {"line", [] { (void)line(); }, &rt::status_error, "s-fileio:163"},
      {"page", [] { (void)page(); }, &rt::status_error, "s-fileio:163"},
      {"set_col", [] { set_col(1); }, &rt::status_error, "s-fileio:163"},
      {"set_line", [] { set_line(1); }, &rt::status_error, "s-fileio:163"},
      {"new_line 0", [] { new_line(0); }, &rt::constraint_error, "a-textio:901 explicit raise"},
      {"set_col 0", [] { set_col(0); }, &rt::constraint_error, "a-textio:1339 explicit raise"},
      {"set_line 0", [] { set_line(0); }, &rt::constraint_error, "a-textio:1466 explicit raise"},
      {"set_line_length -1", [] { set_line_length(-1); }, &rt::constraint_error,
       "a-textio:1511 explicit raise"},
      {"set_page_length -1", [] { set_page_length(-1); }, &rt::constraint_error,
       "a-textio:1544 explicit raise"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    expect_failure(c.op, c.id, c.message);
  }
  // Later tests rely on a current output, and closing the file left none.
  set_output(standard_output());
}

// The bytes and counters of an output file, kept by the rules of each operation alone.
struct output_model {
  std::string bytes;
  // Positions count from 1, and a length of 0 means no limit.
  count page = 1, line = 1, col = 1, line_length = 0, page_length = 0;

  void new_line(positive_count spacing) {
    for (positive_count k = 0; k < spacing; ++k) {
      bytes += LM;
      ++line;
      if (page_length != 0 && line > page_length) {
        bytes += PM;
        line = 1;
        ++page;
      }
    }
    col = 1;
  }
  void put(char c) {
    // col may rest at line_length + 1 after a line is filled exactly. The wrap waits for the next
    // character, so a full line followed by new_line gains no empty line.
    if (line_length != 0 && col > line_length) new_line(1);
    bytes += c;
    ++col;
  }
  void put(const std::string& s) {
    if (line_length == 0) {
      bytes += s;
      col += static_cast<count>(s.size());
    } else {
      for (char c : s) put(c);
    }
  }
  void put_line(const std::string& s) {
    put(s);
    new_line(1);
  }
  void new_page() {
    // Appends the terminator directly instead of calling new_line(1). With page length 1 that call
    // would end the page itself, and the "\f" below would then end a second one.
    if (col != 1 || line == 1) bytes += LM;
    bytes += PM;
    ++page;
    line = 1;
    col = 1;
  }
  // False where the operation fails with layout_error and changes nothing.
  bool set_col(positive_count to) {
    // Since the target is within the limit, the padding below cannot wrap: each space is put at a
    // column smaller than the target.
    if (line_length != 0 && to > line_length) return false;
    if (to < col) new_line(1);
    while (col < to) put(' ');
    return true;
  }
  bool set_line(positive_count to) {
    // Comes before the page length check, so staying on the current line succeeds even if the page
    // length has since been set below it.
    if (to == line) return true;
    // Also keeps the loop below finite: for a target beyond the page length, the line would return
    // to 1 at each page end and never reach it.
    if (page_length != 0 && to > page_length) return false;
    if (to < line) new_page();
    while (line < to) new_line(1);
    return true;
  }
  void terminate_line() {
    if (col != 1 || (line == 1 && page == 1)) new_line(1);
  }
};

TEST_F(text_output, RandomOperationsKeepTheModelsBytesAndCounters) {
  // A fixed seed repeats the same operations in each run of a given build, so a failure found once
  // can be reproduced.
  std::mt19937 rng(1123);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto text = [&] {
    std::string s(static_cast<std::size_t>(pick(0, 7)), ' ');
    // About one character in ten is a line feed, to check that it counts as a column inside
    // strings as well.
    for (char& c : s) c = static_cast<char>(pick(0, 9) == 0 ? '\n' : 'a' + pick(0, 25));
    return s;
  };
  for (int run = 0; run < 60; ++run) {
    SCOPED_TRACE(run);
    open_out();
    output_model m;
    for (int step = 0; step < 120; ++step) {
      const int op = pick(0, 9);
      SCOPED_TRACE(::testing::Message() << "step " << step << " op " << op);
      if (op == 0) {
        const char c = static_cast<char>(pick(0, 12) == 0 ? '\f' : 'A' + pick(0, 25));
        put(file, c);
        m.put(c);
      } else if (op == 1 || op == 2) {
        const std::string s = text();
        put(file, s);
        m.put(s);
      } else if (op == 3) {
        // Now and then a line of 520 characters exceeds the 512 of put_line's last block, so the
        // split is tried together with whatever line and page lengths are in force.
        const std::string s = pick(0, 20) == 0 ? std::string(520, 'L') : text();
        put_line(file, s);
        m.put_line(s);
      } else if (op == 4) {
        const positive_count n = pick(1, 3);
        new_line(file, n);
        m.new_line(n);
      } else if (op == 5) {
        new_page(file);
        m.new_page();
      } else if (op == 6) {
        const positive_count to = pick(1, 9);
        // The model goes first, since its answer decides whether the real call must succeed or
        // fail. On false it has changed nothing, so both sides still agree afterwards. Targets up
        // to 9 against limits up to 8 make both outcomes occur.
        if (m.set_col(to)) {
          set_col(file, to);
        } else {
          expect_failure([&] { set_col(file, to); }, &rt::layout_error, "a-textio:1352");
        }
      } else if (op == 7) {
        const positive_count to = pick(1, 5);
        if (m.set_line(to)) {
          set_line(file, to);
        } else {
          expect_failure([&] { set_line(file, to); }, &rt::layout_error, "a-textio:1477");
        }
      } else if (op == 8) {
        // Half of the draws switch the limit off. The change comes in the middle of a line or
        // page, so limits below the current position are covered too.
        m.line_length = pick(0, 1) ? 0 : pick(1, 8);
        set_line_length(file, m.line_length);
      } else {
        m.page_length = pick(0, 1) ? 0 : pick(1, 4);
        set_page_length(file, m.page_length);
      }
      // Compared after each step and with ASSERT, so the test stops at the first operation that
      // differs and the trace names its run and step.
      ASSERT_EQ(page(file), m.page);
      ASSERT_EQ(line(file), m.line);
      ASSERT_EQ(col(file), m.col);
      ASSERT_EQ(line_length(file), m.line_length);
      ASSERT_EQ(page_length(file), m.page_length);
    }
    // The bytes are checked before closing, then again after it with the model's own last
    // terminator, which separates an error in the operations from one in close.
    ASSERT_EQ(contents(), m.bytes);
    m.terminate_line();
    ASSERT_EQ(closed_contents(), m.bytes);
  }
}

}  // namespace
