// Out of memory inside the file layer's own operations is storage_error,
// which the failure handlers take, and leaves the files where they stand.
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "tests/support/allocation_count.h"
#include "tests/text_io/text_support.h"

namespace {

using namespace coinfold::testing;
using namespace coinfold::text_io;

const auto* const environment = ::testing::AddGlobalTestEnvironment(new run_time_environment);

void write_text(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

long open_descriptors() {
  long n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++n;
  return n;
}

long chained_files() {
  long n = 0;
  for (const afcb* p = open_files; p; p = p->next) ++n;
  return n;
}

// The message of the storage_error that op raised with allowed allocations
// given, or "" when op ran through.
template <class Op>
std::string refused_after(long allowed, Op&& op) {
  try {
    refused_allocations refused(allowed);
    op();
  } catch (const rt::failure& f) {
    EXPECT_EQ(f.id(), &rt::storage_error) << f.what();
    return std::string(rt::exception_message(rt::current_occurrence()));
  }
  return "";
}

// Lines read before the refused one, then what the next line read gives.
TEST(out_of_memory, GetLineLeavesTheCountersWhereTheFileStands) {
  const std::string long_line(10000, 'b');
  const struct {
    const char* label;
    std::string text;
    int skipped;  // lines read first, with memory
    long allowed;
    count line, col;   // after the refused get_line
    std::string next;  // the next get_line, with memory
  } cases[] = {
      // Met whole in the stream's buffer: read as without the buffer, so the
      // same in every build and wherever the buffer ends.
      {"buffered", "x\n" + std::string(40, 'c') + "\nz\n", 1, 0, 3, 1, "z"},
      {"buffered, longer than the first piece", "x\n" + std::string(600, 'd') + "\nz\n", 1, 0, 2,
       501, std::string(100, 'd')},
      // Read up to its end before the string is made: the line is passed.
      {"ended", std::string(40, 'a') + "\nz\n", 0, 0, 2, 1, "z"},
  };
  temp_dir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = dir.file(std::string(c.label) + ".txt");
    write_text(path, c.text);
    text_afcb* f = nullptr;
    open(f, in_file, path);
    for (int i = 0; i < c.skipped; ++i) get_line(f);
    EXPECT_EQ(refused_after(c.allowed, [&] { get_line(f); }), "out of memory for a line");
    EXPECT_EQ(f->line, c.line);
    EXPECT_EQ(f->col, c.col);
    EXPECT_EQ(get_line(f), c.next);
    close(f);
  }
  // A line longer than the stream's buffer, refused as it grows: what was
  // taken counts in the column, and the rest of the line follows it.
  const std::string path = dir.file("long.txt");
  write_text(path, long_line + "\nz\n");
  std::vector<count> taken;
  for (long allowed : {0L, 1L, 2L, 3L}) {
    SCOPED_TRACE(allowed);
    text_afcb* f = nullptr;
    open(f, in_file, path);
    EXPECT_EQ(refused_after(allowed, [&] { get_line(f); }), "out of memory for a line");
    EXPECT_EQ(f->line, 1);
    taken.push_back(f->col - 1);
    const std::string rest = get_line(f);
    EXPECT_EQ(taken.back() + rest.size(), long_line.size());
    EXPECT_EQ(rest, std::string(rest.size(), 'b'));
    EXPECT_EQ(get_line(f), "z");
    close(f);
  }
  EXPECT_GT(taken.front(), 0);
  EXPECT_GT(taken.back(), taken.front());
}

// Each allocation of an open refused in turn, until the open goes through:
// every refusal names what it could not make, and leaves no file open, no
// block chained and no descriptor behind.
TEST(out_of_memory, OpeningFailsCleanlyAtEveryAllocation) {
  temp_dir dir;
  const std::string existing = dir.file("in.txt");
  write_text(existing, "text\n");
  const struct {
    const char* label;
    void (*open)(text_afcb*&, const std::string&);
    std::vector<std::string> messages;
  } cases[] = {
      {"open",
       [](text_afcb*& f, const std::string& p) { open(f, in_file, p, "SHARED=NO"); },
       {"out of memory for a form string", "out of memory for a file name",
        "out of memory for a file control block"}},
      {"create",
       [](text_afcb*& f, const std::string& p) { create(f, out_file, p); },
       {"out of memory for a form string", "out of memory for a file name",
        "out of memory for a file control block"}},
      // The temporary file's own record comes first; its name is taken again.
      {"temporary",
       [](text_afcb*& f, const std::string&) { create(f); },
       {"out of memory for a form string", "out of memory for a file name",
        "out of memory for a file name", "out of memory for a file name",
        "out of memory for a file control block"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = std::string(c.label) == "create" ? dir.file("new.txt") : existing;
    const long descriptors = open_descriptors();
    const long chained = chained_files();
    std::vector<std::string> seen;
    text_afcb* f = nullptr;
    for (long allowed = 0; allowed < 10; ++allowed) {
      const std::string message = refused_after(allowed, [&] { c.open(f, path); });
      if (message.empty()) break;
      seen.push_back(message);
      EXPECT_EQ(f, nullptr);
      EXPECT_EQ(chained_files(), chained);
      EXPECT_EQ(open_descriptors(), descriptors);
    }
    EXPECT_EQ(seen, c.messages);
    ASSERT_NE(f, nullptr);
    close(f);
    EXPECT_EQ(open_descriptors(), descriptors);
  }
}

// A temporary file whose record cannot be made is not noted for shutdown
// (it is removed at once), and the next create goes through.
TEST(out_of_memory, ATemporaryFileWithoutItsRecordIsNotNoted) {
  const temp_file_record* const noted = temp_files;
  text_afcb* f = nullptr;
  EXPECT_EQ(refused_after(1, [&] { create(f); }), "out of memory for a file name");
  EXPECT_EQ(temp_files, noted);
  create(f);
  ASSERT_NE(f, nullptr);
  EXPECT_NE(temp_files, noted);
  EXPECT_TRUE(std::filesystem::exists(std::string(name(f))));
  close(f);
}

TEST(out_of_memory, DeleteKeepsTheFileWhenItCannotCopyTheName) {
  temp_dir dir;
  const std::string path = dir.file("d.txt");
  text_afcb* f = nullptr;
  create(f, out_file, path);
  EXPECT_EQ(refused_after(0, [&] { delete_file(f); }), "out of memory for a file name");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(std::filesystem::exists(path));
  delete_file(f);
  EXPECT_FALSE(std::filesystem::exists(path));
}

// The handlers take it as any other failure; a std::bad_alloc of the
// user's own passes them by with its type.
TEST(out_of_memory, HandlersTakeTheLibrarysOwnOnly) {
  temp_dir dir;
  const std::string path = dir.file("h.txt");
  write_text(path, std::string(40, 'h') + "\n");
  text_afcb* f = nullptr;
  open(f, in_file, path);
  std::string handled;
  rt::on_failure(
      &rt::storage_error,
      [&] {
        refused_allocations refused;
        get_line(f);
      },
      [&](const rt::exception_occurrence& x) { handled = rt::exception_message(x); });
  EXPECT_EQ(handled, "out of memory for a line");
  close(f);
  bool passed = false;
  try {
    rt::on_others([] { throw std::bad_alloc(); },
                  [](const rt::exception_occurrence&) { ADD_FAILURE() << "taken"; });
  } catch (const std::bad_alloc&) {
    passed = true;
  }
  EXPECT_TRUE(passed);
}

}  // namespace
