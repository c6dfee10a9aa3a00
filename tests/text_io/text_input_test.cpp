// Text input on real regular files and pipes: the characters each operation
// gives, page, line and column after each step, the look-ahead flags, and the
// failures with their messages.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <thread>

#include <cstring>
#include <string>
#include <vector>

#include "tests/text_io/input_support.h"

namespace {

using namespace coinfold::testing;
using namespace coinfold::text_io;
namespace o = coinfold::testing::ops;

// Registering at namespace scope runs during static initialization, before main starts the tests,
// which is when googletest needs to learn of an environment. Googletest takes ownership of the
// object, so nothing here deletes it; the constant exists only to give the call an initializer to
// run in.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new run_time_environment);

// One step of a script: an operation, the text it must give, and the counters it must leave. A
// failure is expected as text too, as in "!end_error a-textio:409", so a script can go on past a
// failing step and check what the file does next.
struct step {
  operation op;
  std::string result;
  // The values after the step, not before it. They are compared after a failing step as well,
  // which is how the scripts pin down what a failed operation has already counted.
  count page, line, col;
};

// Regular files and pipes need separate scripts wherever a 12 or the end of a page matters: after
// a line terminator of a regular file the 12 is a page terminator, while on a pipe it is handed
// out as an ordinary character.
enum class on { both, regular, pipe };

// The steps of a script share one open file, so each starts from the position and the pending
// terminators that the step before it left. A step cannot be moved or dropped without working out
// the expected counters of those after it again.
struct script {
  const char* label;
  on sources;
  std::string contents;
  std::vector<step> steps;
};

// Runs a script once for each kind of source it names, on a file opened anew with the same
// contents. The checks are EXPECTs, so the remaining steps still run after a mismatch; the first
// step reported is the one to look at, since a wrong position there carries over into those that
// follow.
void run_script(const script& s) {
  for (source kind : {source::regular, source::pipe}) {
    // A script marked both matches neither half of the condition and so runs twice; one marked for
    // a single kind skips the other turn of the loop.
    if ((s.sources == on::regular && kind != source::regular) ||
        (s.sources == on::pipe && kind != source::pipe))
      continue;
    SCOPED_TRACE(std::string(s.label) + " on a " + source_name(kind));
    input_file in(kind, s.contents);
    int n = 0;
    for (const step& st : s.steps) {
      // The number is raised before it is used, so steps are counted from 1 in a failure report.
      // In the overflow scripts a step that only sets the counters has a number as well.
      SCOPED_TRACE("step " + std::to_string(++n));
      EXPECT_EQ(outcome(st.op, in.file), st.result);
      EXPECT_EQ(in.file->page, st.page);
      EXPECT_EQ(in.file->line, st.line);
      EXPECT_EQ(in.file->col, st.col);
      // before_lm_pm may be set only together with before_lm: a page terminator can be pending
      // only behind a line terminator that is pending too. The check is written as an implication,
      // so it holds trivially while no page terminator is pending.
      EXPECT_TRUE(!in.file->before_lm_pm || in.file->before_lm);
    }
  }
}

// The contents that most terminator cases share: a character, a line terminator (10), a page
// terminator (12) and one more character. How many of the two terminators an operation takes, and
// which of them the next one counts, shows in the counters at the "b".
const std::string lm_pm_b = "a\n\fb";

// Many scripts turn on terminators that a query has taken from the file but not counted. With
// "a\n\fb" on a regular file, get gives "a" at 1 1 2. end_of_file must look past both terminators
// to answer, so it takes them, sets the two flags and leaves 1 1 2 as it is. The next get finds
// them pending, counts the page, which puts the line back to 1, and gives "b" at 2 1 2. If the
// query counted them itself, the position would move without anything having been read.
TEST(text_input, Scripts) {
  // Operations do not all treat a pending page alike, and the table fixes each case. After
  // end_of_file took both terminators, get, get_line, skip_line and skip_page go to page 2, but
  // get of a string and set_col count only the line and stay on page 1. When end_of_page took just
  // the line terminator, the 12 is still in the file, and set_col then does count the page. In
  // results, a last letter T or F is the flag the operation gave back beside its character.
  const script scripts[] = {
      {"characters over two lines",
       on::both,
       "ab\nc\n",
       {{o::get(), "a", 1, 1, 2},
        {o::get(), "b", 1, 1, 3},
        {o::get(), "c", 1, 2, 2},
        {o::get(), "!end_error a-textio:409", 1, 3, 1}}},
      {"an empty file, regular",
       on::regular,
       "",
       {{o::end_of_line(), "T", 1, 1, 1},
        {o::end_of_page(), "T", 1, 1, 1},
        {o::end_of_file(), "T", 1, 1, 1},
        {o::get(), "!end_error a-textio:409", 1, 1, 1}}},
      {"an empty pipe",
       on::pipe,
       "",
       {{o::end_of_line(), "T", 1, 1, 1},
        {o::end_of_page(), "F", 1, 1, 1},
        {o::end_of_file(), "T", 1, 1, 1},
        {o::get(), "!end_error a-textio:409", 1, 1, 1}}},
      {"no final line terminator",
       on::both,
       "x",
       {{o::get(), "x", 1, 1, 2},
        {o::end_of_file(), "T", 1, 1, 2},
        {o::get_line(4), "!end_error a-textio:631", 1, 1, 2}}},
      {"get_line fills at the line end",
       on::both,
       "abcdef\nz",
       {{o::get_line(3), "abc", 1, 1, 4},
        {o::get_line(3), "def", 1, 2, 1},
        {o::get_line(3), "z", 1, 3, 1},
        {o::end_of_file(), "T", 1, 3, 1}}},
      {"get_line on a last line without terminator",
       on::both,
       "ab\ncd",
       {{o::get_line(10), "ab", 1, 2, 1},
        {o::get_line(10), "cd", 1, 3, 1},
        {o::get_line(10), "!end_error a-textio:631", 1, 3, 1}}},
      {"get_line into an empty string passes nothing",
       on::both,
       "\nx",
       {{o::end_of_line(), "T", 1, 1, 1},
        {o::get_line(0), "", 1, 1, 1},
        {o::get_whole_line(), "", 1, 2, 1},
        {o::get_whole_line(), "x", 1, 3, 1}}},
      {"look_ahead in front of a line terminator",
       on::both,
       "a\nb",
       {{o::get(), "a", 1, 1, 2},
        {o::look_ahead(), "NULT", 1, 1, 2},
        {o::get(), "b", 1, 2, 2},
        {o::look_ahead(), "NULT", 1, 2, 2}}},
      {"look_ahead of an ordinary character takes nothing",
       on::both,
       "ab",
       {{o::look_ahead(), "aF", 1, 1, 1},
        {o::look_ahead(), "aF", 1, 1, 1},
        {o::get(), "a", 1, 1, 2}}},
      {"end_of_file takes LM PM, then get",
       on::regular,
       lm_pm_b,
       {{o::get(), "a", 1, 1, 2},
        {o::end_of_file(), "F", 1, 1, 2},
        {o::end_of_line(), "T", 1, 1, 2},
        {o::end_of_page(), "T", 1, 1, 2},
        {o::look_ahead(), "NULT", 1, 1, 2},
        {o::get(), "b", 2, 1, 2}}},
      {"end_of_file takes LM PM, then skip_line",
       on::regular,
       lm_pm_b,
       {{o::get(), "a", 1, 1, 2}, {o::end_of_file(), "F", 1, 1, 2}, {o::skip_line(), "", 2, 1, 1}}},
      {"end_of_file takes LM PM, then get_line",
       on::regular,
       lm_pm_b,
       {{o::get(), "a", 1, 1, 2},
        {o::end_of_file(), "F", 1, 1, 2},
        {o::get_line(5), "", 2, 1, 1},
        {o::get_line(5), "b", 2, 2, 1}}},
      {"end_of_file takes LM PM, then get of a string does not count the page",
       on::regular,
       lm_pm_b,
       {{o::get(), "a", 1, 1, 2},
        {o::end_of_file(), "F", 1, 1, 2},
        {o::get_string(1), "b", 1, 2, 2}}},
      {"end_of_file takes LM PM, then set_col does not count the page",
       on::regular,
       lm_pm_b,
       {{o::get(), "a", 1, 1, 2}, {o::end_of_file(), "F", 1, 1, 2}, {o::set_col(1), "", 1, 2, 1}}},
      {"end_of_file takes LM PM, then skip_page",
       on::regular,
       lm_pm_b,
       {{o::get(), "a", 1, 1, 2},
        {o::end_of_file(), "F", 1, 1, 2},
        {o::skip_page(), "", 2, 1, 1},
        {o::get(), "b", 2, 1, 2}}},
      {"end_of_file takes LM PM, then get_immediate gives the LM, and the 12 stays for the next",
       on::regular,
       lm_pm_b,
       {{o::get(), "a", 1, 1, 2},
        {o::end_of_file(), "F", 1, 1, 2},
        {o::get_immediate(), "\n", 1, 1, 2},
        {o::get_immediate(), "\f", 1, 1, 2},
        {o::get_immediate(), "b", 1, 1, 2}}},
      {"get_immediate over LM PM, then get counts the page, not the line get_immediate took",
       on::regular,
       lm_pm_b,
       {{o::get(), "a", 1, 1, 2},
        {o::end_of_file(), "F", 1, 1, 2},
        {o::get_immediate(), "\n", 1, 1, 2},
        {o::get(), "b", 2, 1, 3}}},
      {"get_immediate not waiting over a final LM PM",
       on::regular,
       "a\n\f",
       {{o::get(), "a", 1, 1, 2},
        {o::end_of_file(), "T", 1, 1, 2},
        {o::get_immediate_now(), "\nT", 1, 1, 2},
        {o::get_immediate_now(), "\fT", 1, 1, 2},
        {o::get_immediate_now(), "!end_error a-textio:570", 1, 1, 2}}},
      {"end_of_page after a line, then skip_page",
       on::regular,
       lm_pm_b,
       {{o::get(), "a", 1, 1, 2}, {o::end_of_page(), "T", 1, 1, 2}, {o::skip_page(), "", 2, 1, 1}}},
      {"LM PM on a pipe: the 12 is a character",
       on::pipe,
       lm_pm_b,
       {{o::get(), "a", 1, 1, 2},
        {o::end_of_page(), "F", 1, 1, 2},
        {o::end_of_file(), "F", 1, 1, 2},
        {o::get(), "\f", 1, 2, 2},
        {o::get(), "b", 1, 2, 3}}},
      {"a 12 inside a line of a regular file",
       on::regular,
       "a\fb\n",
       {{o::get(), "a", 1, 1, 2}, {o::get(), "b", 2, 1, 3}}},
      {"get_line stores a 12 inside a line",
       on::both,
       "a\fb\nc",
       {{o::get_whole_line(), "a\fb", 1, 2, 1}, {o::get_whole_line(), "c", 1, 3, 1}}},
      {"skip_line over the last line counts a page",
       on::regular,
       "ab\n",
       {{o::skip_line(), "", 2, 1, 1}, {o::skip_line(), "!end_error a-textio:1596", 2, 1, 1}}},
      {"skip_line over the last line of a pipe",
       on::pipe,
       "ab\n",
       {{o::skip_line(), "", 1, 2, 1}, {o::skip_line(), "!end_error a-textio:1596", 1, 2, 1}}},
      {"skip_line with a spacing, over a page terminator",
       on::regular,
       "a\n\fb\nc\nd",
       {{o::skip_line(2), "", 2, 2, 1}, {o::get(), "c", 2, 2, 2}}},
      {"skip_line ends an unterminated last line, and the page on a regular file",
       on::regular,
       "ab",
       {{o::get(), "a", 1, 1, 2}, {o::skip_line(), "", 2, 1, 1}}},
      {"skip_line ends an unterminated last line of a pipe",
       on::pipe,
       "ab",
       {{o::get(), "a", 1, 1, 2}, {o::skip_line(), "", 1, 2, 1}}},
      {"skip_page to the end of the file",
       on::both,
       "ab\ncd\n",
       {{o::skip_page(), "", 2, 1, 1}, {o::skip_page(), "!end_error a-textio:1683", 2, 1, 1}}},
      {"skip_page over a page",
       on::regular,
       "a\nb\n\fc",
       {{o::get(), "a", 1, 1, 2}, {o::skip_page(), "", 2, 1, 1}, {o::get(), "c", 2, 1, 2}}},
      {"set_col(1) passes an empty line",
       on::both,
       "\n\nxy",
       {{o::set_col(1), "", 1, 3, 1}, {o::get(), "x", 1, 3, 2}}},
      {"set_col forward and across a line",
       on::both,
       "abcd\nefgh",
       {{o::set_col(3), "", 1, 1, 3},
        {o::get(), "c", 1, 1, 4},
        {o::set_col(2), "", 1, 2, 2},
        {o::get(), "f", 1, 2, 3},
        {o::set_col(9), "!end_error a-textio:1394", 1, 2, 5}}},
      {"set_line skips lines, a lower line a page",
       on::regular,
       "a\nb\nc\n\fd\ne\n",
       {{o::set_line(3), "", 1, 3, 1}, {o::set_line(2), "", 2, 2, 1}, {o::get(), "e", 2, 2, 2}}},
      {"get of a string across a line",
       on::both,
       "ab\ncd",
       {{o::get_string(3), "abc", 1, 2, 2},
        {o::get_string(3), "d..!end_error a-textio:462", 1, 2, 3}}},
      {"get of an empty string passes a pending line terminator",
       on::both,
       "a\nb",
       {{o::get(), "a", 1, 1, 2},
        {o::end_of_file(), "F", 1, 1, 2},
        {o::get_string(0), "", 1, 2, 1},
        {o::get(), "b", 1, 2, 2}}},
      {"get_immediate gives terminators and counts nothing",
       on::both,
       "\n\fz",
       {{o::get_immediate(), "\n", 1, 1, 1},
        {o::get_immediate(), "\f", 1, 1, 1},
        {o::get_immediate(), "z", 1, 1, 1},
        {o::get_immediate(), "!end_error a-textio:518", 1, 1, 1}}},
      {"the stream read after end_of_file took LM PM",
       on::regular,
       lm_pm_b,
       {{o::get(), "a", 1, 1, 2},
        {o::end_of_file(), "F", 1, 1, 2},
        {o::read(2), "\n\f", 1, 1, 2},
        {o::get(), "b", 1, 1, 3}}},
      {"the stream read of one byte after LM PM keeps the 12",
       on::regular,
       lm_pm_b,
       {{o::get(), "a", 1, 1, 2},
        {o::end_of_file(), "F", 1, 1, 2},
        {o::read(1), "\n", 1, 1, 2},
        {o::read(1), "\f", 1, 1, 2},
        {o::read(4), "b", 1, 1, 2}}},
      {"the stream read of one byte after LM PM, then get",
       on::regular,
       lm_pm_b + "\n",
       {{o::get(), "a", 1, 1, 2},
        {o::end_of_file(), "F", 1, 1, 2},
        {o::read(1), "\n", 1, 1, 2},
        {o::end_of_line(), "F", 1, 1, 2},
        {o::get(), "b", 2, 1, 3}}},
      {"the stream read of nothing keeps a pending line terminator",
       on::both,
       "a\nb",
       {{o::get(), "a", 1, 1, 2},
        {o::end_of_page(), "F", 1, 1, 2},
        {o::end_of_file(), "F", 1, 1, 2},
        {o::read(0), "", 1, 1, 2},
        {o::end_of_line(), "T", 1, 1, 2},
        {o::read(8), "\nb", 1, 1, 2}}},
      {"bytes 0, 128 .. 255 and CR are characters",
       on::both,
       std::string("\0\x80\xff\r\n", 5),
       {{o::get(), std::string(1, '\0'), 1, 1, 2},
        {o::get(), "\x80", 1, 1, 3},
        {o::get(), "\xff", 1, 1, 4},
        {o::get(), "\r", 1, 1, 5},
        {o::end_of_line(), "T", 1, 1, 5}}},
      {"get_line keeps 0 and CR",
       on::both,
       std::string("a\0\r\nb", 5),
       {{o::get_whole_line(), std::string("a\0\r", 3), 1, 2, 1}}},
      // A line terminator that end_of_page took, with the page terminator
      // still in the file.
      {"end_of_page takes the LM, then get counts both terminators",
       on::regular,
       lm_pm_b,
       {{o::get(), "a", 1, 1, 2},
        {o::end_of_page(), "T", 1, 1, 2},
        {o::end_of_page(), "T", 1, 1, 2},
        {o::end_of_line(), "T", 1, 1, 2},
        {o::get(), "b", 2, 1, 2}}},
      {"end_of_page takes the LM, then get_line reads the 12",
       on::regular,
       lm_pm_b,
       {{o::get(), "a", 1, 1, 2},
        {o::end_of_page(), "T", 1, 1, 2},
        {o::get_line(5), "", 2, 1, 1},
        {o::get(), "b", 2, 1, 2}}},
      {"end_of_page takes the LM, then end_of_file takes the 12",
       on::regular,
       lm_pm_b,
       {{o::get(), "a", 1, 1, 2},
        {o::end_of_page(), "T", 1, 1, 2},
        {o::end_of_file(), "F", 1, 1, 2},
        {o::skip_line(), "", 2, 1, 1},
        {o::get(), "b", 2, 1, 2}}},
      {"end_of_page takes the LM, then set_col passes the 12 as a page",
       on::regular,
       lm_pm_b,
       {{o::get(), "a", 1, 1, 2}, {o::end_of_page(), "T", 1, 1, 2}, {o::set_col(1), "", 2, 1, 1}}},
      {"end_of_page before an ordinary character and at the end",
       on::regular,
       "ab\n",
       {{o::end_of_page(), "F", 1, 1, 1},
        {o::get(), "a", 1, 1, 2},
        {o::get(), "b", 1, 1, 3},
        {o::end_of_page(), "T", 1, 1, 3},
        {o::end_of_file(), "T", 1, 1, 3},
        {o::get(), "!end_error a-textio:409", 1, 2, 1}}},
      {"end_of_page on a pipe reads nothing",
       on::pipe,
       "\n",
       {{o::end_of_page(), "F", 1, 1, 1}, {o::read(4), "\n", 1, 1, 1}}},
      {"end_of_file on a pipe does not take the 12",
       on::pipe,
       lm_pm_b,
       {{o::get(), "a", 1, 1, 2},
        {o::end_of_file(), "F", 1, 1, 2},
        {o::get_line(5), "", 1, 2, 1},
        {o::get(), "\f", 1, 2, 2}}},
      {"end_of_file at a final line terminator, then get",
       on::both,
       "a\n",
       {{o::get(), "a", 1, 1, 2},
        {o::end_of_file(), "T", 1, 1, 2},
        {o::end_of_line(), "T", 1, 1, 2},
        {o::get(), "!end_error a-textio:409", 1, 2, 1}}},
      {"end_of_file at LM PM at the end of a regular file",
       on::regular,
       "a\n\f",
       {{o::get(), "a", 1, 1, 2},
        {o::end_of_file(), "T", 1, 1, 2},
        {o::end_of_file(), "T", 1, 1, 2},
        {o::end_of_page(), "T", 1, 1, 2},
        {o::get_line(3), "", 2, 1, 1},
        {o::end_of_file(), "T", 2, 1, 1}}},
      {"end_of_file twice in front of a line",
       on::both,
       "a\nb",
       {{o::get(), "a", 1, 1, 2},
        {o::end_of_file(), "F", 1, 1, 2},
        {o::end_of_file(), "F", 1, 1, 2},
        {o::look_ahead(), "NULT", 1, 1, 2},
        {o::get(), "b", 1, 2, 2}}},
      {"skip_page after end_of_file at a final line terminator",
       on::both,
       "a\n",
       {{o::get(), "a", 1, 1, 2},
        {o::end_of_file(), "T", 1, 1, 2},
        {o::skip_page(), "", 2, 1, 1},
        {o::skip_page(), "!end_error a-textio:1683", 2, 1, 1}}},
      {"skip_page with a pending line terminator reads on to the 12",
       on::regular,
       "a\nb\n\fc",
       {{o::get(), "a", 1, 1, 2},
        {o::end_of_file(), "F", 1, 1, 2},
        {o::skip_page(), "", 2, 1, 1},
        {o::get(), "c", 2, 1, 2}}},
      {"skip_page on a pipe passes a 12",
       on::pipe,
       "a\n\fb\n",
       {{o::skip_page(), "", 2, 1, 1}, {o::get(), "!end_error a-textio:409", 2, 1, 1}}},
      {"skip_line of 2 past the end of a pipe",
       on::pipe,
       "a\n",
       {{o::skip_line(2), "!end_error a-textio:1596", 1, 2, 1}}},
      {"skip_line with a pending line terminator",
       on::both,
       "a\nb\nc",
       {{o::get(), "a", 1, 1, 2},
        {o::end_of_file(), "F", 1, 1, 2},
        {o::skip_line(), "", 1, 2, 1},
        {o::get(), "b", 1, 2, 2}}},
      {"look_ahead of a 12",
       on::regular,
       "\fa",
       {{o::look_ahead(), "NULT", 1, 1, 1}, {o::get(), "a", 2, 1, 2}}},
      {"look_ahead of a 12 on a pipe",
       on::pipe,
       "\fa",
       {{o::look_ahead(), "\fF", 1, 1, 1}, {o::get(), "\f", 1, 1, 2}}},
      {"look_ahead at the end of the file", on::both, "", {{o::look_ahead(), "NULT", 1, 1, 1}}},
      {"get_line adds the string's length to the column",
       on::both,
       "abcdefg\n",
       {{o::get(), "a", 1, 1, 2},
        {o::get_line(2), "bc", 1, 1, 4},
        {o::look_ahead(), "dF", 1, 1, 4},
        {o::get_line(2), "de", 1, 1, 6},
        {o::get_line(2), "fg", 1, 2, 1}}},
      {"get_line fills at the end of the file",
       on::both,
       "abc",
       {{o::get_line(3), "abc", 1, 2, 1},
        {o::end_of_file(), "T", 1, 2, 1},
        {o::get_line(3), "!end_error a-textio:631", 1, 2, 1}}},
      {"get_line of an empty line before a 12",
       on::regular,
       "\n\fa\n",
       {{o::get_line(2), "", 2, 1, 1}, {o::get_line(2), "a", 2, 2, 1}}},
      {"get_line of an empty line before a 12 of a pipe",
       on::pipe,
       "\n\fa\n",
       {{o::get_line(2), "", 1, 2, 1}, {o::get_line(2), "\fa", 1, 3, 1}}},
      {"get_line into an empty string with a pending line terminator",
       on::both,
       "a\nb",
       {{o::get(), "a", 1, 1, 2},
        {o::end_of_file(), "F", 1, 1, 2},
        {o::get_line(0), "", 1, 1, 2},
        {o::end_of_line(), "T", 1, 1, 2},
        {o::get_whole_line(), "", 1, 2, 1},
        {o::get_whole_line(), "b", 1, 3, 1}}},
      {"the function get_line after end_of_file took LM PM",
       on::regular,
       lm_pm_b,
       {{o::get(), "a", 1, 1, 2},
        {o::end_of_file(), "F", 1, 1, 2},
        {o::get_whole_line(), "", 2, 1, 1},
        {o::get_whole_line(), "b", 2, 2, 1}}},
      {"get of a string over a 12 counts the page",
       on::regular,
       "a\fb\nc",
       {{o::get_string(3), "abc", 2, 2, 2}}},
      {"get of a string stores a 12 of a pipe",
       on::pipe,
       "a\fb\nc",
       {{o::get_string(3), "a\fb", 1, 1, 4}}},
      {"set_col(1) at column 1 in front of a character reads it back",
       on::both,
       "ab",
       {{o::set_col(1), "", 1, 1, 1}, {o::get(), "a", 1, 1, 2}}},
      {"set_col behind the column goes on to the next line",
       on::both,
       "abcd\nefgh",
       {{o::get(), "a", 1, 1, 2},
        {o::get(), "b", 1, 1, 3},
        {o::get(), "c", 1, 1, 4},
        {o::set_col(2), "", 1, 2, 2},
        {o::get(), "f", 1, 2, 3}}},
      {"set_col with a pending line terminator",
       on::both,
       "a\nbc",
       {{o::get(), "a", 1, 1, 2},
        {o::end_of_file(), "F", 1, 1, 2},
        {o::set_col(2), "", 1, 2, 2},
        {o::get(), "c", 1, 2, 3}}},
      {"set_col over LM and 12",
       on::regular,
       "ab\n\fcd",
       {{o::get(), "a", 1, 1, 2}, {o::set_col(1), "", 2, 1, 1}, {o::get(), "c", 2, 1, 2}}},
      {"set_col stops in front of a 12 of a pipe",
       on::pipe,
       "ab\n\fcd",
       {{o::get(), "a", 1, 1, 2}, {o::set_col(1), "", 1, 2, 1}, {o::get(), "\f", 1, 2, 2}}},
      {"set_col at the end of the file",
       on::both,
       "",
       {{o::set_col(1), "!end_error a-textio:1394", 1, 1, 1}}},
      {"set_line to the current line reads nothing", on::both, "", {{o::set_line(1), "", 1, 1, 1}}},
      {"set_line past the end of a regular file",
       on::regular,
       "a\n",
       {{o::set_line(3), "!end_error a-textio:1596", 2, 1, 1}}},
      {"set_line past the end of a pipe",
       on::pipe,
       "a\n",
       {{o::set_line(3), "!end_error a-textio:1596", 1, 2, 1}}},
      {"set_line with a pending page terminator",
       on::regular,
       "a\n\fb\nc\n",
       {{o::get(), "a", 1, 1, 2},
        {o::end_of_file(), "F", 1, 1, 2},
        {o::set_line(2), "", 2, 2, 1},
        {o::get(), "c", 2, 2, 2}}},
      {"get_immediate not waiting on a file",
       on::both,
       "x\n",
       {{o::get_immediate_now(), "xT", 1, 1, 1},
        {o::get_immediate_now(), "\nT", 1, 1, 1},
        {o::get_immediate_now(), "!end_error a-textio:570", 1, 1, 1}}},
      {"get_immediate not waiting with a pending line terminator",
       on::both,
       "a\nb",
       {{o::get(), "a", 1, 1, 2},
        {o::end_of_file(), "F", 1, 1, 2},
        {o::get_immediate_now(), "\nT", 1, 1, 2},
        {o::get_immediate_now(), "bT", 1, 1, 2}}},
      {"get_immediate at a final line terminator that end_of_file took",
       on::both,
       "a\n",
       {{o::get(), "a", 1, 1, 2},
        {o::end_of_file(), "T", 1, 1, 2},
        {o::get_immediate(), "\n", 1, 1, 2},
        {o::get_immediate(), "!end_error a-textio:518", 1, 1, 2}}},
      {"the stream read of one byte with a pending line terminator",
       on::both,
       "a\nbc",
       {{o::get(), "a", 1, 1, 2},
        {o::end_of_file(), "F", 1, 1, 2},
        {o::read(1), "\n", 1, 1, 2},
        {o::end_of_line(), "F", 1, 1, 2},
        {o::read(8), "bc", 1, 1, 2},
        {o::read(8), "", 1, 1, 2}}},
      {"the stream read hands out terminators as bytes",
       on::both,
       "a\n\fb\n",
       {{o::read(3), "a\n\f", 1, 1, 1}, {o::get(), "b", 1, 1, 2}}},
  };
  // Each script opens files of its own, so the order of the table has no effect on the results.
  for (const script& s : scripts) run_script(s);
}

// Puts the counters where a case needs them, as a step of its own.
operation counters_at(count page, count line, count col) {
  // The three values are captured by copy because the operation runs later, from the script's
  // step, when the parameters of this function are gone. The text it returns is empty, which is
  // why such a step expects "".
  return [=](text_afcb* f) {
    // Only the counters are written. The flags for pending terminators stay as they are, so a
    // script can let end_of_file take a terminator first, then move the counters to the limit, and
    // see how the next read copes with a terminator it has no room to count.
    f->page = page;
    f->line = line;
    f->col = col;
    return std::string();
  };
}

// Every input operation started with a counter at count_last - 1: the step
// that reaches count_last is counted, the next one fails after its read, with
// every counter as it was; a pending terminator that cannot be counted stays
// pending. The operations that count nothing work on at count_last.
TEST(text_input, CountsStopAtCountLast) {
  // The largest value a counter may hold. Reaching it is allowed; only a step beyond it is a
  // layout_error.
  constexpr count last = count_last;
  // One below the limit, so that exactly one more step fits. Starting the column here with "abc",
  // the first get gives "a" and reaches the limit, the second has already read "b" when it fails,
  // so "b" is lost, and look_ahead then shows "c" with the column unchanged.
  constexpr count near = count_last - 1;
  // The same text serves for page, line and column, so only the counters after the step tell which
  // of them was full.
  const std::string overflow = "!layout_error count overflow";
  // get_line into a buffer adds the whole length to the column at once instead of stepping. From
  // near - 2, three characters end exactly at count_last and are handed out. From near - 1 the sum
  // would be one too large: the call fails, the column stays at near - 1, and the three characters
  // are gone, so the next line read gives "def". Skips and set_col count as they go, and keep the
  // steps that still fitted.
  const script scripts[] = {
      {"get of a character, column",
       on::both,
       "abc",
       {{counters_at(1, 1, near), "", 1, 1, near},
        {o::get(), "a", 1, 1, last},
        {o::get(), overflow, 1, 1, last},
        {o::look_ahead(), "cF", 1, 1, last},
        {o::get(), overflow, 1, 1, last},
        {o::end_of_file(), "T", 1, 1, last}}},
      {"get of a character, line",
       on::both,
       "\n\nx",
       {{counters_at(1, near, 7), "", 1, near, 7},
        {o::get(), overflow, 1, last, 1},
        {o::get(), "x", 1, last, 2}}},
      {"get of a character, page",
       on::regular,
       "\f\fx",
       {{counters_at(near, 4, 7), "", near, 4, 7},
        {o::get(), overflow, last, 1, 7},
        {o::get(), "x", last, 1, 8}}},
      {"a page terminator on a pipe is a column",
       on::pipe,
       "\fx",
       {{counters_at(last, 1, near), "", last, 1, near},
        {o::get(), "\f", last, 1, last},
        {o::get(), overflow, last, 1, last}}},
      {"get of a string",
       on::both,
       "abc\n\nd",
       {{counters_at(1, 1, near), "", 1, 1, near},
        {o::get_string(2), overflow, 1, 1, last},
        {o::get_string(1), overflow, 1, 1, last},
        {counters_at(1, near, 5), "", 1, near, 5},
        {o::get_string(1), overflow, 1, last, 1},
        {o::get_string(1), "d", 1, last, 2}}},
      {"get_line filling the string, column",
       on::both,
       "abcdef\n",
       {{counters_at(1, 1, near - 2), "", 1, 1, near - 2},
        {o::get_line(3), "abc", 1, 1, last},
        {o::get_line(1), overflow, 1, 1, last},
        {o::get_whole_line(), "ef", 1, 2, 1}}},
      {"get_line filling the string past the column",
       on::both,
       "abcdef\n",
       {{counters_at(1, 1, near - 1), "", 1, 1, near - 1},
        {o::get_line(3), overflow, 1, 1, near - 1},
        {o::get_whole_line(), "def", 1, 2, 1}}},
      {"get_line, line",
       on::both,
       "a\nb\nc\n",
       {{counters_at(1, near, 1), "", 1, near, 1},
        {o::get_whole_line(), "a", 1, last, 1},
        {o::get_whole_line(), overflow, 1, last, 1},
        {o::get_line(4), overflow, 1, last, 1},
        {o::end_of_file(), "T", 1, last, 1}}},
      {"get_line, page",
       on::regular,
       "a\n\fb\n\fc",
       {{counters_at(near, 9, 1), "", near, 9, 1},
        {o::get_line(4), "a", last, 1, 1},
        {o::get_line(4), overflow, last, 2, 1},
        {o::get(), "c", last, 2, 2}}},
      {"end_of_file, then get over the pending page",
       on::regular,
       lm_pm_b,
       {{o::get(), "a", 1, 1, 2},
        {o::end_of_file(), "F", 1, 1, 2},
        {counters_at(last, 3, 2), "", last, 3, 2},
        {o::get(), overflow, last, 3, 2},
        {o::get_whole_line(), overflow, last, 3, 2},
        {o::skip_line(), overflow, last, 3, 2},
        {o::skip_page(), overflow, last, 3, 2},
        {o::end_of_page(), "T", last, 3, 2},
        {o::get_string(1), "b", last, 4, 2}}},
      {"end_of_file, then get over the pending line",
       on::both,
       "a\nb",
       {{o::get(), "a", 1, 1, 2},
        {o::end_of_file(), "F", 1, 1, 2},
        {counters_at(1, last, 2), "", 1, last, 2},
        {o::get(), overflow, 1, last, 2},
        {o::get_string(1), overflow, 1, last, 2},
        {o::set_col(1), overflow, 1, last, 2},
        {o::end_of_line(), "T", 1, last, 2},
        {o::read(2), "\nb", 1, last, 2}}},
      {"skip_line, line",
       on::both,
       "a\nb\nc\n",
       {{counters_at(1, near, 3), "", 1, near, 3},
        {o::skip_line(), "", 1, last, 1},
        {o::skip_line(), overflow, 1, last, 1},
        {o::get(), "c", 1, last, 2}}},
      {"skip_line, the page a file end ends",
       on::regular,
       "a\n",
       {{counters_at(last, 1, 1), "", last, 1, 1}, {o::skip_line(), overflow, last, 2, 1}}},
      {"skip_page",
       on::regular,
       "a\fb\fc",
       {{counters_at(near, 3, 3), "", near, 3, 3},
        {o::skip_page(), "", last, 1, 1},
        {o::skip_page(), overflow, last, 1, 1},
        {o::get(), "c", last, 1, 2}}},
      {"skip_page to the end of a pipe",
       on::pipe,
       "a\f\nb",
       {{counters_at(last, 2, 2), "", last, 2, 2},
        {o::skip_page(), overflow, last, 2, 2},
        {o::end_of_file(), "T", last, 2, 2}}},
      {"set_col runs to count_last past its column",
       on::both,
       "abcd\n",
       {{counters_at(1, 1, near), "", 1, 1, near},
        {o::set_col(5), overflow, 1, 1, last},
        {o::look_ahead(), "cF", 1, 1, last}}},
      {"set_col over line terminators",
       on::both,
       "\n\nx",
       {{counters_at(1, near, 4), "", 1, near, 4},
        {o::set_col(1), overflow, 1, last, 1},
        {o::get(), "x", 1, last, 2}}},
      {"set_col over page terminators",
       on::regular,
       "\f\fx",
       {{counters_at(near, 2, 4), "", near, 2, 4},
        {o::set_col(1), overflow, last, 1, 1},
        {o::get(), "x", last, 1, 2}}},
      {"set_line",
       on::both,
       "a\nb\nc\n",
       {{counters_at(1, near, 2), "", 1, near, 2},
        {o::set_line(1), overflow, 1, last, 1},
        {o::get(), "c", 1, last, 2}}},
      {"what counts nothing",
       on::both,
       "ab\ncd",
       {{counters_at(last, last, last), "", last, last, last},
        {o::look_ahead(), "aF", last, last, last},
        {o::end_of_line(), "F", last, last, last},
        {o::get_immediate(), "a", last, last, last},
        {o::get_immediate_now(), "bT", last, last, last},
        {o::end_of_page(), "F", last, last, last},
        {o::end_of_file(), "F", last, last, last},
        {o::get_immediate(), "\n", last, last, last},
        {o::read(4), "cd", last, last, last}}},
  };
  // The same runner as for the plain scripts, so the rule that a pending page terminator needs a
  // pending line terminator is checked at the limits too.
  for (const script& s : scripts) run_script(s);
}

// The spacing is checked before the handle. With a null handle both checks would fail, and the
// constraint_error shows which one comes first; in the other order this would be the status_error
// that the read checks raise.
TEST(text_input, SkipLineOfZeroIsACheckFailureBeforeTheReadChecks) {
  EXPECT_FAILURE(skip_line(nullptr, 0), &coinfold::runtime::constraint_error,
                 "a-textio:1572 explicit raise");
  input_file in(source::regular, "a\n");
  EXPECT_FAILURE(skip_line(in.file, 0), &coinfold::runtime::constraint_error,
                 "a-textio:1572 explicit raise");
  // A spacing of zero fails before anything is read or counted, so the file still stands on its
  // first line.
  EXPECT_EQ(in.file->line, 1);
}

// Every operation with the read checks, on a null handle and an output file.
TEST(text_input, ReadChecks) {
  // The operations that share the read checks and so fail with the same messages. A null handle is
  // a status_error, and an open file in a writing mode is a mode_error, for out_file and
  // append_file alike. An operation whose checks raise other messages does not belong in this
  // table.
  const struct {
    const char* label;
    operation op;
  } cases[] = {
      {"get", o::get()},
      {"get string", o::get_string(2)},
      {"get_line", o::get_line(2)},
      {"get_line function", o::get_whole_line()},
      {"get_immediate", o::get_immediate()},
      {"get_immediate not waiting",
       [](text_afcb* f) {
         // The flag is only somewhere for the call to put its answer. It is given no value because
         // the checks fail before the call returns, and nothing here reads it.
         bool a;
         return std::string(1, get_immediate(f, a));
       }},
      {"look_ahead", o::look_ahead()},
      {"end_of_line", o::end_of_line()},
      {"end_of_page", o::end_of_page()},
      {"end_of_file", o::end_of_file()},
      {"skip_line", o::skip_line()},
      {"skip_page", o::skip_page()},
      {"set_input",
       [](text_afcb* f) {
         set_input(f);
         // Reached only if set_input accepts the file. The empty text then differs from the
         // expected failure, so a missing check shows up as a mismatch.
         return std::string();
       }},
  };
  temp_dir dir;
  text_afcb* out = nullptr;
  create(out, out_file, dir.file("out"));
  text_afcb* appended = nullptr;
  create(appended, append_file, dir.file("app"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The null case has to fail in the check itself, since there is no control block from which a
    // mode could be read.
    EXPECT_EQ(outcome(c.op, nullptr), "!status_error s-fileio:174");
    EXPECT_EQ(outcome(c.op, out), "!mode_error s-fileio:176");
    EXPECT_EQ(outcome(c.op, appended), "!mode_error s-fileio:176");
  }
  // These three stand outside the table because their checks report from other places: the stream
  // read has a mode message of its own, and set_col and set_line raise the status_error of
  // s-fileio:163 where the table expects s-fileio:174.
  EXPECT_EQ(outcome(o::read(1), out), "!mode_error a-textio:1215");
  EXPECT_EQ(outcome(o::set_col(1), nullptr), "!status_error s-fileio:163");
  EXPECT_EQ(outcome(o::set_line(2), nullptr), "!status_error s-fileio:163");
  close(out);
  close(appended);
}

TEST(text_input, FunctionGetLineReadsLongLines) {
  // The lengths lie just below, on and just above 500, and just below and on 1000, where a reader
  // that gathers a line in pieces is most likely to drop or repeat a character. The larger ones
  // make the line grow many times over.
  for (std::size_t n : {499u, 500u, 501u, 999u, 1000u, 1200u, 2000u, 4000u, 10'000'000u}) {
    SCOPED_TRACE(n);
    std::string line;
    line.reserve(n);
    // The letters run in a cycle of 26 instead of being all alike, so a piece that is lost,
    // doubled or out of place changes the text and not only its length. A slip of 500 characters,
    // for instance, moves the cycle on by 6 letters.
    for (std::size_t i = 0; i < n; ++i) line.push_back(static_cast<char>('a' + i % 26));
    for (bool terminated : {true, false}) {
      SCOPED_TRACE(terminated ? "terminated" : "last line without LM");
      // Only the length of ten million goes through a regular file. A pipe holds a limited amount
      // before its writer blocks, and the other lengths are small. The "z" after the terminator is
      // there for the check of what follows the line.
      input_file in(n > 100'000 ? source::regular : source::pipe, line + (terminated ? "\nz" : ""));
      EXPECT_EQ(get_line(in.file), line);
      // Holds for both forms: a last line without a terminator is counted when get_line reads it,
      // just like a terminated one.
      EXPECT_EQ(in.file->line, 2);
      EXPECT_EQ(in.file->col, 1);
      // Reading "z" next shows that the call took the terminator and nothing beyond it. Without a
      // terminator the file must simply be at its end.
      if (terminated)
        EXPECT_EQ(get(in.file), 'z');
      else
        EXPECT_TRUE(end_of_file(in.file));
    }
  }
}

TEST(text_input, ProcedureGetLineOnLongLinesInPieces) {
  input_file in(source::regular, std::string(1000, 'x') + "\n");
  char buffer[500];
  EXPECT_EQ(get_line(in.file, buffer), 500u);
  EXPECT_EQ(in.file->col, 501);
  EXPECT_EQ(get_line(in.file, buffer), 500u);
  EXPECT_EQ(in.file->line, 2);
  EXPECT_EQ(in.file->col, 1);
  EXPECT_TRUE(end_of_file(in.file));
}

TEST(text_input, CurrentInputForms) {
  input_file in(source::regular, "ab\ncd\nx\fe\nf\n");
  // The current input is shared by the whole program, so a test that changes it has to put the old
  // one back. Without that, closing the file at the end of the test would leave later code with no
  // current input.
  text_afcb* const saved = current_input();
  set_input(in.file);
  EXPECT_EQ(current_input(), in.file);
  // The reference form gives the self member inside the file's own control block, not the variable
  // that holds the current input. Comparing addresses tells the two apart, where comparing the
  // pointers stored there would not.
  EXPECT_EQ(&current_input_ref(), &in.file->self);
  EXPECT_EQ(get(), 'a');
  // Starts as the opposite of the expected answer, so the check below also proves that look_ahead
  // wrote the flag. available further down starts as false for the same reason.
  bool eol = true;
  EXPECT_EQ(look_ahead(eol), 'b');
  EXPECT_FALSE(eol);
  char s[1];
  get(s);
  EXPECT_EQ(s[0], 'b');
  EXPECT_TRUE(end_of_line());
  // Asked in front of the terminator after "ab": what follows it is "c" and not a 12, so no page
  // ends here. The skip_line below still passes this same terminator just once, and get_line then
  // finds "cd".
  EXPECT_FALSE(end_of_page());
  EXPECT_FALSE(end_of_file());
  skip_line();
  EXPECT_EQ(get_line(), "cd");
  EXPECT_FALSE(end_of_page());
  // Passes the "x" and the 12 behind it, which brings the file to page 2 in front of "e". The two
  // get_immediate calls then take "e" and its line terminator as plain characters and count
  // neither.
  skip_page();
  EXPECT_EQ(get_immediate(), 'e');
  bool available = false;
  EXPECT_EQ(get_immediate(available), '\n');
  EXPECT_TRUE(available);
  char line[4];
  EXPECT_EQ(get_line(line), 1u);
  EXPECT_EQ(line[0], 'f');
  EXPECT_TRUE(end_of_file());
  EXPECT_EQ(page(in.file), 2);
  set_input(saved);
}

// get_line into a string the caller keeps: the string is empty after every
// failure, the checks before any read included.
TEST(text_input, GetLineIntoAKeptStringEmptiesItOnEveryFailure) {
  temp_dir dir;
  text_afcb* out = nullptr;
  create(out, out_file, dir.file("out"));
  text_afcb* appended = nullptr;
  create(appended, append_file, dir.file("app"));
  // An empty regular file is at its end from the start, so the first get_line on it fails after
  // the checks have passed, in the read itself.
  input_file at_end(source::regular, "");
  text_afcb* const saved = current_input();
  const struct {
    const char* label;
    std::function<void(std::string&)> read;
    const char* failure;
  } cases[] = {
      {"a null handle", [](std::string& s) { get_line(nullptr, s); }, "!status_error s-fileio:174"},
      {"an out_file", [&](std::string& s) { get_line(out, s); }, "!mode_error s-fileio:176"},
      {"an append_file", [&](std::string& s) { get_line(appended, s); },
       "!mode_error s-fileio:176"},
      {"the end of the file", [&](std::string& s) { get_line(at_end.file, s); },
       "!end_error a-textio:631"},
      {"the current input, closed",
       [](std::string& s) {
         {
           // The inner block opens a file, makes it the current input, and closes it when the
           // block ends. The get_line after it therefore meets a current input that is no longer
           // open, and must fail and still empty the string.
           input_file in(source::regular, "a\n");
           set_input(in.file);
         }
         get_line(s);
       },
       "!status_error s-fileio:174"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The string has to hold something beforehand; starting from an empty one, a call that left it
    // untouched would pass as well.
    std::string into = "what the string held";
    // outcome turns a failure into text, and is used here only for that: the handle it passes on
    // is null and ignored, since each case knows its own file. If a call went through, the result
    // would be "read" and not match.
    const std::string got = outcome(
        [&](text_afcb*) {
          c.read(into);
          return std::string("read");
        },
        nullptr);
    EXPECT_EQ(got, c.failure);
    EXPECT_EQ(into, "");
  }
  // Needed here in particular because the last case leaves a closed file as the current input.
  set_input(saved);
  close(out);
  close(appended);
}

// A line terminator that end_of_page left pending, on a regular file with
// the page at count_last: a get_line that cannot count the page after the
// line fails, and the line is counted once, by the read that passes it, as
// skip_line counts it, never once by the failing call and again by the next.
TEST(text_input, APendingLineEndIsCountedOnce) {
  constexpr count last = count_last;
  const std::string overflow = "!layout_error count overflow";
  std::string kept;
  // The string is captured by reference, so every call through this operation reuses the same one,
  // as a caller's reading loop would. It is declared before the operation because it has to
  // outlive it.
  const operation get_kept_line = [&kept](text_afcb* f) {
    get_line(f, kept);
    return kept;
  };
  // Four ways past a line end that must count it alike. The two loops below run each of them
  // against a full page counter and then against a full line counter.
  const struct {
    const char* label;
    operation op;
  } forms[] = {
      {"get_line into a buffer", o::get_line(4)},
      {"get_line, the function", o::get_whole_line()},
      {"get_line into a kept string", get_kept_line},
      {"skip_line", o::skip_line()},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.label);
    input_file in(source::regular, "a\n\fb\n");
    EXPECT_EQ(outcome(o::get(), in.file), "a");
    EXPECT_EQ(outcome(o::end_of_page(), in.file), "T");
    // The rest of the case rests on this: end_of_page must have taken the line terminator and left
    // the 12 in the file. If nothing were pending, the loop would test something else, so the test
    // stops here.
    ASSERT_TRUE(in.file->before_lm);
    in.file->page = last;
    // The line end is passed and counted; the page after it cannot be.
    EXPECT_EQ(outcome(form.op, in.file), overflow);
    EXPECT_FALSE(in.file->before_lm);
    EXPECT_EQ(in.file->line, 2);
    EXPECT_EQ(in.file->col, 1);
    in.file->page = 1;
    EXPECT_EQ(outcome(o::get(), in.file), "b");
    EXPECT_EQ(in.file->line, 2);
    EXPECT_EQ(in.file->page, 1);
  }
  // The line itself at count_last: nothing is counted and the terminator
  // stays pending, for the next read to count once.
  for (const auto& form : forms) {
    SCOPED_TRACE(std::string(form.label) + ", the line at count_last");
    input_file in(source::regular, "a\n\fb\n");
    EXPECT_EQ(outcome(o::get(), in.file), "a");
    EXPECT_EQ(outcome(o::end_of_page(), in.file), "T");
    in.file->line = last;
    EXPECT_EQ(outcome(form.op, in.file), overflow);
    // Here the very first count has no room, so nothing may change: the terminator stays pending
    // and the column stays at 2, where reading "a" left it.
    EXPECT_TRUE(in.file->before_lm);
    EXPECT_EQ(in.file->line, last);
    EXPECT_EQ(in.file->col, 2);
    // Any line below the limit would do. The same operation now passes the terminator and the 12
    // behind it, so the file goes to page 2 and the line starts again at 1, whatever it was set to
    // here.
    in.file->line = 5;
    EXPECT_EQ(outcome(form.op, in.file), "");
    EXPECT_EQ(in.file->page, 2);
    EXPECT_EQ(in.file->line, 1);
  }
}

TEST(text_input, CurrentInputReferenceWhileClosed) {
  text_afcb* const saved = current_input();
  {
    input_file in(source::regular, "a");
    // Leaving the block closes the file while it is still the current input, which is the state
    // under test.
    set_input(in.file);
  }
  EXPECT_EQ(current_input(), nullptr);
  // The reference has to remain usable when there is no open file behind it, so it refers to a
  // pointer that is null instead of into the control block of the closed file.
  EXPECT_EQ(current_input_ref(), nullptr);
  EXPECT_EQ(&standard_input_ref(), &standard_in);
  EXPECT_FAILURE(get(), &coinfold::runtime::status_error, "s-fileio:174");
  set_input(saved);
  // Holds only if standard input was the current input when the test began. Every test that calls
  // set_input successfully therefore has to restore the saved file at its end, or this line fails
  // in a run that has nothing to do with it.
  EXPECT_EQ(&current_input_ref(), &standard_in->self);
}

TEST(text_input, ResetStartsAgain) {
  temp_dir dir;
  const std::string path = dir.file("r.txt");
  {
    std::FILE* w = std::fopen(path.c_str(), "w");
    std::fputs("a\n\fb\n", w);
    std::fclose(w);
  }
  text_afcb* f = nullptr;
  open(f, in_file, path);
  EXPECT_EQ(get(f), 'a');
  // Called for its effect as much as for its answer: it leaves both terminators pending, so the
  // reset has something to discard. Flags that outlived the reset would make the first read count
  // terminators it has not come to yet.
  EXPECT_FALSE(end_of_file(f));
  EXPECT_TRUE(f->before_lm_pm);
  reset(f);
  EXPECT_FALSE(f->before_lm || f->before_lm_pm);
  EXPECT_EQ(get_line(f), "a");
  // get_line passes the line terminator and the 12 after it, so the page is 2 before the second
  // reset. That makes the return to page 1 below visible, this time through the form of reset that
  // names the mode.
  EXPECT_EQ(f->page, 2);
  reset(f, in_file);
  EXPECT_EQ(f->page, 1);
  EXPECT_EQ(get(f), 'a');
  close(f);
}

TEST(text_input, StreamReadAfterEndOfFileTookBothTerminators) {
  // The sizes split the two pending terminators differently: a read of 1 gets the line terminator
  // alone, 2 gets exactly both, and 3 also gets the "b" from the file behind them. In each case
  // the bytes put together must be the rest of the file, in order.
  for (std::size_t n : {1u, 2u, 3u}) {
    SCOPED_TRACE(n);
    input_file in(source::regular, "a\n\fbc");
    EXPECT_EQ(get(in.file), 'a');
    EXPECT_FALSE(end_of_file(in.file));
    EXPECT_TRUE(in.file->before_lm && in.file->before_lm_pm);
    std::string all;
    // An empty part is the stream read's sign for the end of the file, so it ends the loop; a read
    // that is merely short does not.
    for (std::string part; !(part = o::read(n)(in.file)).empty();) {
      all += part;
      // The flags are gone after the very first part, even when a read of one byte has left the 12
      // still to be given. It must then come as the next byte, without the file claiming that a
      // line terminator is pending.
      EXPECT_FALSE(in.file->before_lm || in.file->before_lm_pm);
    }
    EXPECT_EQ(all, "\n\fbc");
    // Still the column that get left after "a": the stream read hands out bytes and counts
    // nothing.
    EXPECT_EQ(in.file->col, 2);
  }
}

TEST(text_input, ResetOfAnOutputFileToInput) {
  temp_dir dir;
  text_afcb* f = nullptr;
  create(f, out_file, dir.file("o.txt"));
  put_line(f, "ab");
  // The last line is left open on purpose, so that the reset happens in the middle of a line. The
  // "c" must still be there when the file is read back.
  put(f, "c");
  reset(f, in_file);
  EXPECT_EQ(mode(f), in_file);
  EXPECT_EQ(get_line(f), "ab");
  EXPECT_EQ(get_line(f), "c");
  EXPECT_TRUE(end_of_file(f));
  // Starting at 1, "ab" brings the line to 2 and "c" to 3.
  EXPECT_EQ(f->line, 3);
  close(f);
}

TEST(text_input, ADirectoryIsADeviceError) {
  temp_dir dir;
  text_afcb* f = nullptr;
  // The open itself goes through, since a directory can be opened for reading; it is the first
  // read that the system refuses. The file is not taken for a regular one, and the failure is a
  // device_error, not the end of the file.
  open(f, in_file, dir.path());
  EXPECT_FALSE(f->is_regular_file);
  EXPECT_FAILURE(get(f), &coinfold::runtime::device_error, "a-textio:778");
  // The failed read counted nothing, and the get_line below fails in the same way, so the first
  // failure is not turned into an end of file afterwards.
  EXPECT_EQ(f->col, 1);
  EXPECT_FAILURE(get_line(f), &coinfold::runtime::device_error, "a-textio:778");
  close(f);
}

TEST(text_input, AReadErrorIsADeviceErrorWithTheOperationsMessage) {
  temp_dir dir;
  const std::string path = dir.file("w.txt");
  const struct {
    const char* label;
    operation op;
    const char* result;
  } cases[] = {
      {"get", o::get(), "!device_error a-textio:778"},
      {"get_line", o::get_whole_line(), "!device_error a-textio:778"},
      {"look_ahead", o::look_ahead(), "!device_error a-textio:962"},
      {"end_of_file", o::end_of_file(), "!device_error a-textio:778"},
      {"get_immediate", o::get_immediate(), "!device_error a-textio:516"},
      {"get_immediate not waiting",
       [](text_afcb* f) {
         bool a;
         return std::string(1, get_immediate(f, a));
       },
       "!device_error a-textio:567"},
      {"read", o::read(4), "!device_error a-textio:1273"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A read stream whose descriptor is then replaced by one open for
    // writing only: every read from it fails.
    std::FILE* s = std::fopen(path.c_str(), "w+");
    ASSERT_NE(s, nullptr);
    std::fputs("abc\n", s);
    // Writes out the buffered text and turns the stream from writing to reading. Nothing has been
    // read into the buffer yet, so the first input operation has to go to the descriptor, where
    // the failure waits.
    std::rewind(s);
    int w = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(w, 0);
    // The stream keeps the same descriptor number and does not notice the change, but behind that
    // number there is now a file open for writing only. A read on it fails, although the file
    // itself has text to give.
    ASSERT_EQ(::dup2(w, fileno(s)), fileno(s));
    ::close(w);
    text_afcb* f = nullptr;
    open(f, in_file, s);
    EXPECT_EQ(outcome(c.op, f), c.result);
    // The position is still that of a file just opened: an operation whose first read fails has
    // nothing to count.
    EXPECT_EQ(f->line, 1);
    EXPECT_EQ(f->col, 1);
    close(f);
  }
}

TEST(text_input, AFailureKeepsTheCountsOfTheStepsBeforeIt) {
  // get counts the LM it passes, then meets the end of the file.
  input_file in(source::pipe, "\n");
  EXPECT_FAILURE(get(in.file), &coinfold::runtime::end_error, "a-textio:409");
  EXPECT_EQ(in.file->line, 2);
  EXPECT_EQ(in.file->col, 1);
}

// get_immediate on a real pseudo-terminal, wrapped as an input file.
class terminal_input : public ::testing::Test {
 protected:
  // The two ends of the terminal. The test writes to the master what a user would type and reads
  // from it what a screen would show; the slave is the terminal the program reads from, and the
  // end on which its settings are looked up.
  int master = -1, slave = -1;
  text_afcb* file = nullptr;
  // The settings the terminal must have again after each call. A test that changes the settings
  // itself first has to change this copy too, or the comparison would be with the wrong state.
  termios before{};

  void SetUp() override {
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    ::tcgetattr(slave, &before);
    // The file gets a descriptor of its own through dup. Closing the file then leaves slave open,
    // which the helpers need for reading the settings and which TearDown closes separately.
    open(file, in_file, fdopen(::dup(slave), "r"));
  }
  void TearDown() override {
    close(file);
    ::close(master);
    ::close(slave);
  }
  // The ASSERT returns only from this helper, not from the test that calls it, so after a failed
  // write the test goes on without the keys.
  void type(const char* s) { ASSERT_GT(::write(master, s, std::strlen(s)), 0); }
  // Canonical mode off is taken as the sign that get_immediate has switched the terminal over:
  // from then on a key arrives by itself, without waiting for a line end.
  bool raw() {
    termios t{};
    ::tcgetattr(slave, &t);
    return (t.c_lflag & ICANON) == 0;
  }
  std::string echoed() {
    std::string r;
    pollfd p{master, POLLIN, 0};
    // Collects output until the master has been quiet for 100 milliseconds. An empty result
    // therefore costs that wait, which gives a late echo time to turn up.
    while (::poll(&p, 1, 100) > 0) {
      char buf[64];
      ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) break;
      r.append(buf, static_cast<std::size_t>(n));
    }
    return r;
  }
  // A waiting get_immediate, with keys typed once the terminal is raw.
  std::string key_typed(const char* keys, const operation& op) {
    std::string result;
    // The call blocks until a key comes, so it needs a thread of its own while this one types. The
    // thread writes result, and this thread reads it only after join, so the two do not touch it
    // at the same time.
    std::thread reader([&] { result = outcome(op, file); });
    // Typing too early would put the key in while the terminal still echoes and gathers whole
    // lines. The loop waits up to about 5 seconds (5000 turns of 1 millisecond); if the switch is
    // not seen by then, the keys are typed anyway, so that the reader gets its input.
    for (int i = 0; i < 5000 && !raw(); ++i) ::usleep(1000);
    type(keys);
    reader.join();
    return result;
  }
  // Compares the local flags, which hold canonical mode and echo, and the two values that say how
  // long a read waits and for how many bytes. These must come back after failures too, or the
  // user's terminal would stay without echo and line editing.
  void expect_settings_back() {
    termios t{};
    ::tcgetattr(slave, &t);
    EXPECT_EQ(t.c_lflag, before.c_lflag);
    EXPECT_EQ(t.c_cc[VMIN], before.c_cc[VMIN]);
    EXPECT_EQ(t.c_cc[VTIME], before.c_cc[VTIME]);
  }
};

operation immediate_now() {
  return [](text_afcb* f) {
    // Starts as true, so that an F in the result can only come from the call having written the
    // flag.
    bool available = true;
    char c = get_immediate(f, available);
    return std::string(1, c) + flag(available);
  };
}

TEST_F(terminal_input, OneKeyWithoutEchoAndWithoutALineEnd) {
  EXPECT_FALSE(file->is_regular_file);
  // A lone "x" with no line end is enough for the call to return, which line mode would not allow.
  // The empty echo checks that the key was not shown, and the column stays at 1 because
  // get_immediate counts nothing.
  EXPECT_EQ(key_typed("x", o::get_immediate()), "x");
  EXPECT_EQ(echoed(), "");
  expect_settings_back();
  EXPECT_EQ(file->col, 1);
}

TEST_F(terminal_input, NothingWaiting) {
  // The length is given because the text begins with a zero byte; built from the literal alone,
  // the string would end there and be empty. The result is a zero character and F, meaning that no
  // key was there.
  EXPECT_EQ(outcome(immediate_now(), file), std::string("\0F", 2));
  expect_settings_back();
}

// Keys typed before the call, while the terminal still waits for whole
// lines, are there for the call that does not wait.
std::string first_available(text_afcb* file) {
  std::string r;
  // A key written to the master may take a moment to reach the other end, so the call is repeated
  // while it reports no key, for up to 400 tries 5 milliseconds apart, about 2 seconds. A failure
  // is a different text and ends the loop as well, which the end_error case relies on.
  for (int i = 0; i < 400; ++i) {
    r = outcome(immediate_now(), file);
    if (r != std::string("\0F", 2)) break;
    ::usleep(5000);
  }
  return r;
}

TEST_F(terminal_input, AKeyWaiting) {
  type("k");
  // No line end was typed, so the key becomes available only because the call takes the terminal
  // out of line mode for its own duration.
  EXPECT_EQ(first_available(file), "kT");
  expect_settings_back();
}

TEST_F(terminal_input, KeyFourIsTheEndOfTheFile) {
  // The 4 is typed after the switch, so it arrives as an ordinary byte, and it is get_immediate
  // itself that takes it for the end of the file.
  EXPECT_EQ(key_typed("\x04", o::get_immediate()), "!end_error a-textio:518");
  expect_settings_back();
  // In canonical mode the terminal turns a typed 4 into an end of line of
  // its own; with canonical mode off beforehand the code arrives as it is.
  before.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  // The changed copy is put into effect here and also serves as the reference for the check at the
  // end, so that check now expects canonical mode to be off still: the call must restore what it
  // found, not a fixed state.
  ASSERT_EQ(::tcsetattr(slave, TCSANOW, &before), 0);
  type("\x04");
  EXPECT_EQ(first_available(file), "!end_error a-textio:570");
  expect_settings_back();
}

// Keys typed while the terminal waits for whole lines are read as line mode
// holds them, so a 4 at the start of a line stays the end of the file.
TEST_F(terminal_input, KeysTypedAheadInLineMode) {
  // In line mode "xy\n" and a 4 are held as one line followed by an end of file. Four calls must
  // give "x", "y", the line end and then end_error, with the 4 itself never handed out as a
  // character. In the last case there is no 4, so once "z" and its line end are taken, the call
  // reports only that nothing is waiting.
  const struct {
    const char* typed;
    operation op;
    std::vector<std::string> results;
  } cases[] = {
      {"\x04", o::get_immediate(), {"!end_error a-textio:518"}},
      {"\x04", immediate_now(), {"!end_error a-textio:570"}},
      {"xy\n\x04", o::get_immediate(), {"x", "y", "\n", "!end_error a-textio:518"}},
      {"xy\n\x04", immediate_now(), {"xT", "yT", "\nT", "!end_error a-textio:570"}},
      {"z\n", immediate_now(), {"zT", "\nT", std::string("\0F", 2)}},
  };
  for (const auto& c : cases) {
    // Prints the keys in escaped form, since a raw 4 or a line end would be unreadable in a
    // failure report.
    SCOPED_TRACE(testing::PrintToString(std::string(c.typed)));
    ASSERT_EQ(::tcsetattr(slave, TCSANOW, &before), 0);
    // Guards the premise: if the terminal did not start in canonical mode, the keys would not be
    // held as lines and the results would say nothing about typing ahead.
    ASSERT_NE(before.c_lflag & ICANON, 0u);
    type(c.typed);
    // Line mode shows the keys once the terminal has taken them.
    pollfd p{slave, POLLIN, 0};
    // Each entry ends in a line end or a 4, both of which complete a line, so the terminal becomes
    // readable. Waiting for that keeps the first call from switching the mode while the keys are
    // still on their way; the limit is 10 seconds.
    ASSERT_EQ(::poll(&p, 1, 10000), 1);
    for (const std::string& want : c.results) EXPECT_EQ(outcome(c.op, file), want);
    expect_settings_back();
  }
}

TEST_F(terminal_input, CharactersTheStreamHoldsComeFirst) {
  type("ab\n");
  bool eol = true;
  // look_ahead makes the stream read the line from the terminal, so "a" and what follows it now
  // lie in the stream and no longer in the terminal. A get_immediate that asked the terminal
  // directly would wait for a new key and pass these by.
  EXPECT_EQ(look_ahead(file, eol), 'a');
  EXPECT_EQ(get_immediate(file), 'a');
  EXPECT_EQ(get(file), 'b');
  EXPECT_TRUE(end_of_line(file));
  // A terminal is not a regular file, so the line terminator waiting here is not treated as the
  // possible end of a page.
  EXPECT_FALSE(end_of_page(file));
}

}  // namespace
