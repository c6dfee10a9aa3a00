// Control blocks, the chain of open files, the standard files, closing,
// block transfer, forms and the opening of named files.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "tests/text_io/text_support.h"

namespace {

using namespace coinfold::testing;
using namespace coinfold::text_io;

// Compares addresses without looking into the block asked about, so a test can pass the old
// address of a file that has been closed.
bool in_chain(const afcb* file) {
  for (const afcb* p = open_files; p; p = p->next)
    if (p == file) return true;
  return false;
}

// Checks the three blocks as the run time's start-up leaves them, so it relies on earlier tests in
// the same process putting the current files back.
TEST(standard_files, AreSetUpAsTheCurrentFiles) {
  const struct {
    text_afcb* file;
    std::FILE* stream;
    const char* name;
    file_mode mode;
  } cases[] = {{standard_input(), stdin, "*stdin", in_file},
               {standard_output(), stdout, "*stdout", out_file},
               {standard_error(), stderr, "*stderr", out_file}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.file, nullptr);
    EXPECT_EQ(c.file->stream, c.stream);
    EXPECT_EQ(name(c.file), c.name);
    // The stored length counts the terminating NUL: "*stdin" has 6 characters and a length of 7.
    EXPECT_EQ(c.file->name_length, std::strlen(c.name) + 1);
    EXPECT_EQ(form(c.file), "");
    EXPECT_EQ(mode(c.file), c.mode);
    EXPECT_TRUE(c.file->is_system_file);
    EXPECT_TRUE(c.file->is_text_file);
    EXPECT_FALSE(c.file->is_temporary_file);
    EXPECT_EQ(c.file->access_method, 'T');
    EXPECT_EQ(c.file->shared_status, shared_status_type::yes);
    EXPECT_EQ(c.file->self, c.file);
    EXPECT_TRUE(in_chain(c.file));
  }
  EXPECT_EQ(current_input(), standard_input());
  EXPECT_EQ(current_output(), standard_output());
  EXPECT_EQ(current_error(), standard_error());
  // Chained in, out, err: the newest first.
  EXPECT_EQ(standard_error()->next, standard_output());
  EXPECT_EQ(standard_output()->next, standard_input());
  EXPECT_EQ(standard_input()->next, nullptr);
}

// Compares addresses, not values. The standard forms refer to the global handles, while the
// current forms refer to the self field inside the block itself.
TEST(standard_files, ReferenceFormsNameTheHandleVariables) {
  EXPECT_EQ(&standard_output_ref(), &standard_out);
  EXPECT_EQ(&standard_error_ref(), &standard_err);
  EXPECT_EQ(&standard_input_ref(), &standard_in);
  EXPECT_EQ(&current_output_ref(), &standard_output()->self);
  EXPECT_EQ(&current_error_ref(), &standard_error()->self);
  EXPECT_EQ(&current_input_ref(), &standard_input()->self);
}

// The two resets stop at different checks: one that keeps the mode is a use_error, one that would
// turn the current output into an input is a mode_error. The handle must survive both.
TEST(standard_files, ResetOfStandardOutputIsRefused) {
  text_afcb* f = standard_output();
  expect_failure([&] { reset(f); }, &rt::use_error, "s-fileio:1035");
  expect_failure([&] { reset(f, in_file); }, &rt::mode_error, "a-textio:1296");
  EXPECT_EQ(f, standard_output());
}

// A null handle gives status_error and a file of the wrong direction gives mode_error. The message
// tells apart checks that raise the same identity; set_input shows the messages of
// check_read_status, 174 and 176, so it refuses through that same check.
TEST(file_queries, NullFilesAreRefused) {
  text_afcb* none = nullptr;
  expect_failure([&] { name(none); }, &rt::status_error, "s-fileio:677");
  expect_failure([&] { form(none); }, &rt::status_error, "s-fileio:497");
  expect_failure([&] { mode(none); }, &rt::status_error, "s-fileio:664");
  expect_failure([&] { check_file_open(none); }, &rt::status_error, "s-fileio:163");
  expect_failure([&] { check_read_status(none); }, &rt::status_error, "s-fileio:174");
  expect_failure([&] { check_read_status(standard_output()); }, &rt::mode_error, "s-fileio:176");
  expect_failure([&] { check_write_status(none); }, &rt::status_error, "s-fileio:187");
  expect_failure([&] { check_write_status(standard_input()); }, &rt::mode_error, "s-fileio:189");
  expect_failure([&] { set_input(none); }, &rt::status_error, "s-fileio:174");
  expect_failure([&] { set_input(standard_error()); }, &rt::mode_error, "s-fileio:176");
  // The one query here that answers for a null handle instead of raising.
  EXPECT_FALSE(is_open(none));
  EXPECT_TRUE(is_open(standard_input()));
}

using closing = text_file_test;

// Closing ends an unfinished line in both output modes. With nothing written the modes differ:
// out_file still gets one line terminator, while append_file leaves the file as it was. A page
// already ended gets nothing more.
TEST_F(closing, EndsTheLastLineOfAnOutputFile) {
  const struct {
    const char* label;
    const char* fopen_mode;
    file_mode mode;
    std::function<void(text_afcb*)> op;
    const char* expected;
  } cases[] = {
      {"empty out_file", "w", out_file, [](text_afcb*) {}, "\n"},
      {"empty append_file", "w", append_file, [](text_afcb*) {}, ""},
      {"open line", "w", out_file, [](text_afcb* f) { put(f, "abc"); }, "abc\n"},
      {"open line, append", "w", append_file, [](text_afcb* f) { put(f, "abc"); }, "abc\n"},
      {"ended line", "w", out_file, [](text_afcb* f) { put_line(f, "abc"); }, "abc\n"},
      {"ended page", "w", out_file, [](text_afcb* f) { new_page(f); }, "\n\f"},
      {"input", "r", in_file, [](text_afcb*) {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Empties the file before each case, so no earlier output remains and the input case has a
    // file to open.
    std::fclose(std::fopen(path.c_str(), "w"));
    open_with(c.fopen_mode, c.mode);
    c.op(file);
    EXPECT_EQ(closed_contents(), c.expected);
    EXPECT_EQ(file, nullptr);
  }
}

// The block's address is saved first because close sets the handle to null. The second close then
// fails with 163, the message check_file_open gives for a null handle.
TEST_F(closing, TwiceIsAStatusError) {
  open_out();
  text_afcb* block = file;
  tio::close(file);
  EXPECT_FALSE(in_chain(block));
  expect_failure([&] { tio::close(file); }, &rt::status_error, "s-fileio:163");
}

// Closing the current output does not fall back to standard output. The current file becomes null,
// and each later call without a file argument fails until set_output names another: the writes at
// 187, the col query at 163.
TEST_F(closing, TheCurrentOutputLeavesNoCurrentOutput) {
  open_out();
  set_output(file);
  EXPECT_EQ(&current_output_ref(), &file->self);
  put("abc");
  tio::close(file);
  EXPECT_EQ(current_output(), nullptr);
  EXPECT_EQ(current_output_ref(), nullptr);
  EXPECT_NE(&current_output_ref(), &standard_output_ref());
  expect_failure([] { put("x"); }, &rt::status_error, "s-fileio:187");
  expect_failure([] { put('x'); }, &rt::status_error, "s-fileio:187");
  expect_failure([] { new_line(); }, &rt::status_error, "s-fileio:187");
  expect_failure([] { col(); }, &rt::status_error, "s-fileio:163");
  // The current output is shared by the whole process, so it has to be restored for the tests that
  // follow.
  set_output(standard_output());
  EXPECT_EQ(read_file(path), "abc\n");
}

// The chain is linked both ways with open_files at its head. Opening pushes in front; closing the
// head must move open_files on and also clear the prev of the block that becomes the first.
TEST_F(closing, ChainKeepsTheNewestFirst) {
  open_out();
  text_afcb* second = nullptr;
  std::string other = dir.file("u.txt");
  open(second, out_file, std::fopen(other.c_str(), "w"));
  EXPECT_EQ(open_files, second);
  EXPECT_EQ(second->next, file);
  EXPECT_EQ(file->prev, second);
  tio::close(second);
  EXPECT_EQ(open_files, file);
  EXPECT_EQ(file->prev, nullptr);
}

// Two blocks write through one FILE, so the first close may end its line but must not close the
// stream, or the put_line through the second would fail. That close supplies the newline after
// "a". The form is also kept in lower case: "Shared=Yes" reads back as "shared=yes".
TEST_F(closing, ASharedStreamStaysOpenUntilItsLastBlock) {
  open_with("w", append_file, "Shared=Yes");
  text_afcb* second = nullptr;
  open(second, append_file, file->stream, "shared=yes");
  EXPECT_EQ(form(file), "shared=yes");
  EXPECT_EQ(file->shared_status, shared_status_type::yes);
  put(file, "a");
  tio::close(file);
  put_line(second, "b");
  tio::close(second);
  EXPECT_EQ(read_file(path), "a\nb\n");
}

// Writing to /dev/full fails only when bytes reach the device. The 64-byte buffer holds "abc", so
// put succeeds and the error shows up first in flush, then in close.
TEST(closing_device, AFailedFcloseStillUnchainsTheFile) {
  text_afcb* file = nullptr;
  open(file, append_file, std::fopen("/dev/full", "w"));
  make_buffered(file, 64);
  put(file, "abc");
  expect_failure([&] { flush(file); }, &rt::device_error, "s-fileio:394");
  // Puts data in the buffer again, so that closing has something to write and can fail.
  put(file, "abc");
  text_afcb* block = file;
  expect_failure([&] { tio::close(file); }, &rt::device_error, "s-fileio:272");
  EXPECT_EQ(file, nullptr);
  EXPECT_FALSE(in_chain(block));
}

using block_transfer = text_file_test;

// Works through five bytes: the first read takes "abc", the second wants 3 where 2 are left and
// raises data_error, and the third finds nothing and raises end_error. The form with a count
// reports 0 at the end instead of raising.
TEST_F(block_transfer, ReadBufTellsShortReadsApart) {
  std::FILE* w = std::fopen(path.c_str(), "w");
  std::fputs("abcde", w);
  std::fclose(w);
  open_with("r", in_file);
  char buffer[8] = {};
  read_buf(file, buffer, 3);
  EXPECT_EQ(std::string(buffer, 3), "abc");
  expect_failure([&] { read_buf(file, buffer, 3); }, &rt::data_error, "s-fileio:986");
  expect_failure([&] { read_buf(file, buffer, 1); }, &rt::end_error, "s-fileio:983");
  // Starts at a value the call cannot return for 4 bytes, so the 0 below must have been stored by
  // it.
  std::size_t n = 99;
  read_buf(file, buffer, 4, n);
  EXPECT_EQ(n, 0u);
}

// The length decides what is written, so an embedded NUL goes out and a length of 0 adds nothing.
// The column stays 1 because block writes do not take part in column counting.
TEST_F(block_transfer, WriteBufWritesExactlyTheBytes) {
  open_out();
  write_buf(file, "a\0b", 3);
  write_buf(file, "", 0);
  EXPECT_EQ(contents(), std::string("a\0b", 3));
  EXPECT_EQ(file->col, 1);
}

TEST_F(block_transfer, StreamReadGivesAPendingLineTerminatorFirst) {
  std::FILE* w = std::fopen(path.c_str(), "w");
  std::fputs("xyz", w);
  std::fclose(w);
  open_with("r", in_file);
  // Set by hand, as if a line terminator had been taken from the stream but not yet handed on. The
  // first read must then deliver newline, x, y and clear the flag, which leaves only z for the
  // second.
  file->before_lm = true;
  std::byte buffer[3];
  EXPECT_EQ(file->read(buffer), 3u);
  EXPECT_EQ(buffer[0], std::byte{'\n'});
  EXPECT_EQ(buffer[2], std::byte{'y'});
  EXPECT_FALSE(file->before_lm);
  EXPECT_EQ(file->read(buffer), 1u);
  EXPECT_EQ(buffer[0], std::byte{'z'});
  expect_failure([&] { standard_output()->read(buffer); }, &rt::mode_error, "a-textio:1215");
}

// The span is half-open, from start up to but not including stop: in "a=1,shared=no,b=2" the value
// runs from 11 to 13. The first of two equal keywords wins, and an absent one gives 0 and 0.
TEST(forms, ParametersAreFoundByKeyword) {
  const struct {
    const char* form;
    const char* value;  // null: absent
  } cases[] = {
      {"shared=yes", "yes"},
      {"a=1,shared=no,b=2", "no"},
      {"shared=", ""},
      {"", nullptr},
      {"shared", nullptr},
      {"xshared=yes", "yes"},
      {"shared=yes,shared=no", "yes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    std::string_view form = c.form;
    form_span v = form_parameter(form, "shared");
    if (!c.value) {
      EXPECT_EQ(v.start, 0u);
      EXPECT_EQ(v.stop, 0u);
    } else {
      EXPECT_EQ(form.substr(v.start, v.stop - v.start), c.value);
    }
  }
  // An absent keyword gives the default, a present one overrides it, and an unknown word raises
  // instead of falling back.
  EXPECT_TRUE(form_boolean("wcem=yes", "wcem", false));
  EXPECT_FALSE(form_boolean("wcem=n", "wcem", true));
  EXPECT_TRUE(form_boolean("", "wcem", true));
  expect_failure([] { form_boolean("wcem=x", "wcem", true); }, &rt::use_error, "s-fileio:528");
  // Six digits are the most accepted here: 999999 passes and 1000000 raises, with a different
  // message from that for a character that is no digit.
  EXPECT_EQ(form_integer("rec=999999", "rec", 7), 999999);
  EXPECT_EQ(form_integer("", "rec", 7), 7);
  expect_failure([] { form_integer("rec=1x", "rec", 0); }, &rt::use_error, "s-fileio:556");
  expect_failure([] { form_integer("rec=1000000", "rec", 0); }, &rt::use_error, "s-fileio:562");
}

// An append file opens with "r+" when it exists, which keeps its contents, and never with an "a"
// mode. An input file being created needs "w+", since "r" creates nothing. For access method 'D',
// an existing out_file takes "r+", because "w" would empty it.
TEST(forms, FopenModesNeverAppend) {
  const struct {
    file_mode mode;
    bool creat;
    char access_method;
    const char* expected;
  } cases[] = {
      {in_file, false, 'T', "r"},      {in_file, true, 'T', "w+"},
      {out_file, false, 'T', "w"},     {out_file, true, 'T', "w"},
      {out_file, false, 'D', "r+"},    {out_file, true, 'D', "w"},
      {inout_file, false, 'D', "r+"},  {inout_file, true, 'D', "w+"},
      {append_file, false, 'T', "r+"}, {append_file, true, 'T', "w+"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    // Room for the longest string here, two characters and the NUL.
    char fopstr[4];
    fopen_mode(c.mode, true, c.creat, c.access_method, fopstr);
    EXPECT_STREQ(fopstr, c.expected);
  }
}

using named_files = text_file_test;

TEST_F(named_files, CreateStoresTheAbsoluteName) {
  create(file, out_file, path);
  EXPECT_EQ(name(file), std::filesystem::canonical(path).string());
  EXPECT_EQ(file->self, file);
  EXPECT_TRUE(file->is_regular_file);
  EXPECT_FALSE(file->is_temporary_file);
  put(file, "x");
  tio::close(file);
  std::string before = std::filesystem::current_path();
  // The working directory is changed only around the open. If the name had been kept as "./t.txt",
  // it would no longer lead to the file once the old directory is back.
  std::filesystem::current_path(dir.path());
  open(file, append_file, "./t.txt");
  std::filesystem::current_path(before);
  EXPECT_EQ(name(file), std::filesystem::canonical(path).string());
  put(file, "y");
  // Both closes end their lines, and the append starts after "x" and its newline.
  EXPECT_EQ(closed_contents(), "x\ny\n");
}

// Each refusal must leave the handle null and create nothing. A missing file is caught at one
// place for input and at another for output, where fopen with "w" would otherwise have made it.
TEST_F(named_files, OpenFailuresAreNamed) {
  std::string missing = dir.file("missing.txt");
  expect_failure([&] { open(file, in_file, missing); }, &rt::name_error, "s-fileio:935");
  expect_failure([&] { open(file, out_file, missing); }, &rt::name_error, "s-fileio:915");
  expect_failure([&] { open(file, in_file, ""); }, &rt::name_error, "s-fileio:792");
  expect_failure([&] { open(file, out_file, std::string(5000, 'a')); }, &rt::name_error,
                 "s-fileio:819");
  expect_failure([&] { create(file, out_file, path, "shared=maybe"); }, &rt::use_error,
                 "s-fileio:772");
  EXPECT_EQ(file, nullptr);
  EXPECT_FALSE(std::filesystem::exists(missing));
  create(file, out_file, path);
  // From here the file is open: creating on a live handle is a status_error, and a second open of
  // the same path is a use_error. Asking for sharing in the second open alone does not help,
  // because the first did not ask for it.
  expect_failure([&] { create(file, out_file, path); }, &rt::status_error, "s-fileio:738");
  text_afcb* second = nullptr;
  expect_failure([&] { open(second, in_file, path); }, &rt::use_error, "s-fileio:867");
  expect_failure([&] { open(second, in_file, path, "shared=yes"); }, &rt::use_error,
                 "s-fileio:867");
  EXPECT_EQ(second, nullptr);
}

// The link dangles until create makes its target, so the stored name has to be that of the file
// reached through it. A second open is then recognised as the same file by either name.
TEST_F(named_files, ACreatedLinkTargetHasOneName) {
  const std::string link = dir.file("link.txt");
  std::filesystem::create_symlink(path, link);
  create(file, out_file, link);
  EXPECT_EQ(name(file), std::filesystem::canonical(path).string());
  text_afcb* second = nullptr;
  expect_failure([&] { open(second, append_file, link); }, &rt::use_error, "s-fileio:867");
  expect_failure([&] { open(second, append_file, path); }, &rt::use_error, "s-fileio:867");
}

// When both opens ask for sharing, the second takes over the first one's stream, so their lines
// land in the order written. An open with shared=no is admitted beside a shared one but gets a
// stream of its own.
TEST_F(named_files, OpensThatBothShareUseOneStream) {
  create(file, out_file, path, "shared=yes");
  text_afcb* second = nullptr;
  open(second, append_file, path, "SHARED=YES");
  EXPECT_EQ(second->stream, file->stream);
  text_afcb* third = nullptr;
  open(third, in_file, path, "shared=no");
  EXPECT_NE(third->stream, file->stream);
  tio::close(third);
  put_line(file, "a");
  tio::close(file);
  put_line(second, "b");
  tio::close(second);
  EXPECT_EQ(read_file(path), "a\nb\n");
}

// A regular file the layer opens itself gets a buffer of the block's own;
// a stream the caller hands in, a device, and a stream shared with an earlier
// open keep theirs. The buffer goes with a shared stream when its owner
// closes first, and the stream reads and writes on through it.
TEST_F(named_files, OnlyStreamsTheLayerMakesGetItsBuffer) {
  create(file, out_file, path, "shared=yes");
  EXPECT_NE(file->stream_buffer, nullptr);
  text_afcb* device = nullptr;
  open(device, in_file, "/dev/null");
  EXPECT_EQ(device->stream_buffer, nullptr);
  tio::close(device);
  std::FILE* handed = std::fopen(path.c_str(), "r");
  ASSERT_NE(handed, nullptr);
  text_afcb* caller = nullptr;
  open(caller, in_file, handed);
  EXPECT_EQ(caller->stream_buffer, nullptr);
  tio::close(caller);

  text_afcb* second = nullptr;
  open(second, append_file, path, "shared=yes");
  EXPECT_EQ(second->stream_buffer, nullptr);
  // A sharer that closes first leaves the owner its buffer.
  char* const owned = file->stream_buffer;
  tio::close(second);
  EXPECT_EQ(file->stream_buffer, owned);
  open(second, append_file, path, "shared=yes");
  // Lines that fill the buffer several times over, written through both.
  const std::string line(999, 'x');
  std::string expected;
  // Even lines go through the owner and odd ones through the sharer: 100 lines of 1000 bytes each,
  // newline included, make 100000 bytes.
  for (int i = 0; i < 100; ++i) {
    put_line(i % 2 ? second : file, line);
    expected += line + "\n";
  }
  tio::close(file);
  // The owner has closed, yet the stream still works on this memory. The remaining block must
  // therefore hold the same pointer, and freeing it with the first block would leave the stream
  // writing to released storage.
  EXPECT_EQ(second->stream_buffer, owned);
  // Another 100000 bytes force the stream to go on using the buffer after its first owner is gone.
  for (int i = 0; i < 100; ++i) {
    put_line(second, line);
    expected += line + "\n";
  }
  tio::close(second);
  EXPECT_EQ(read_file(path), expected);

  // Reading the same file back through a fresh open, past several buffers.
  open(file, in_file, path);
  std::string got;
  while (!end_of_file(file)) got += get_line(file) + "\n";
  EXPECT_EQ(got, expected);
}

// Resetting to input first ends the open line, so "abc" reads back as 4 bytes. It also puts the
// column back to 1 and drops the line length of 10. A reset without a mode rewinds, and the same 4
// bytes come again.
TEST_F(named_files, ResetToInputEndsTheLineAndStartsAgain) {
  create(file, out_file, path);
  set_line_length(file, 10);
  put(file, "abc");
  reset(file, in_file);
  EXPECT_EQ(mode(file), in_file);
  EXPECT_EQ(file->col, 1);
  EXPECT_EQ(file->line_length, 0);
  std::byte buffer[8];
  // Asserted, not expected, because the next check looks at the fourth byte.
  ASSERT_EQ(file->read(buffer), 4u);
  EXPECT_EQ(buffer[3], std::byte{'\n'});
  reset(file);
  EXPECT_EQ(file->read(buffer), 4u);
}

TEST_F(named_files, AFailedReopenClosesTheFile) {
  create(file, out_file, path);
  put(file, "abc");
  // Takes the name away while the stream is still open. The change to input has to open the file
  // by name again, which now fails, and the handle must end up null rather than refer to a
  // half-closed file.
  std::filesystem::remove(path);
  expect_failure([&] { reset(file, in_file); }, &rt::use_error, "s-fileio:1058");
  EXPECT_EQ(file, nullptr);
}

TEST_F(named_files, DeleteRemovesTheExternalFile) {
  create(file, out_file, path);
  delete_file(file);
  EXPECT_EQ(file, nullptr);
  EXPECT_FALSE(std::filesystem::exists(path));
  // A device handed in under its own name: delete_file must refuse it, and the file stays open, as
  // the reset after it shows by failing with use_error rather than status_error.
  open(file, append_file, std::fopen("/dev/null", "w"), "", "/dev/null");
  expect_failure([&] { delete_file(file); }, &rt::use_error, "s-fileio:292");
  expect_failure([&] { reset(file); }, &rt::use_error, "s-fileio:1035");
}

TEST_F(named_files, AnEmptyNameMakesATemporaryFile) {
  create(file);
  EXPECT_TRUE(file->is_temporary_file);
  // Copied into a string because the name is needed after close, when the block can no longer be
  // asked for it.
  std::string temp{name(file)};
  EXPECT_TRUE(std::filesystem::exists(temp));
  ASSERT_NE(temp_files, nullptr);
  // The newest temporary file stands at the head of the list, so the name just created is the
  // first entry.
  EXPECT_EQ(temp, temp_files->name);
  put_line(file, "scratch");
  tio::close(file);
  // Removed only at shutdown.
  EXPECT_TRUE(std::filesystem::exists(temp));
}

}  // namespace
