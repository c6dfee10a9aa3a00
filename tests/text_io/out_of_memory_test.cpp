// Out of memory inside the file layer's own operations is storage_error,
// which the failure handlers take, and leaves the files where they stand.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "tests/support/allocation_count.h"
#include "tests/text_io/input_support.h"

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

// Without memory for a line no part of it is handed out as a line. A
// regular file stands again at the line's start, with the counters as they
// were, and the next get_line reads the line whole; a pipe cannot give the
// bytes again, so the rest of the line is passed, the line is counted as
// read, and the failure says that it is skipped.
TEST(out_of_memory, GetLineWithoutMemoryHandsOutNoPartOfALine) {
  const std::string long_line(10000, 'b');
  const std::string skipped = "out of memory for a line, which is skipped";
  const struct {
    const char* label;
    std::string text;
    int before;  // lines read first, with memory
    long allowed;
  } cases[] = {
      // Met whole in the stream's buffer: read as without the buffer, so the
      // same in every build and wherever the buffer ends.
      {"buffered", "x\n" + std::string(40, 'c') + "\nz\n", 1, 0},
      {"buffered, longer than the first piece", "x\n" + std::string(600, 'd') + "\nz\n", 1, 0},
      // Read up to its end before the string is made.
      {"ended", std::string(40, 'a') + "\nz\n", 0, 0},
      {"the last line, unterminated", "x\n" + std::string(40, 'e'), 1, 0},
      // Longer than the stream's buffer, refused as it grows.
      {"long, the first piece refused", long_line + "\nz\n", 0, 0},
      {"long, refused at the first growth", long_line + "\nz\n", 0, 1},
      {"long, refused at the second growth", long_line + "\nz\n", 0, 2},
      {"long, refused at the third growth", long_line + "\nz\n", 0, 3},
  };
  for (source kind : {source::regular, source::pipe}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.label) + ", " + source_name(kind));
      input_file in(kind, c.text);
      std::vector<std::string> lines;
      for (std::size_t at = 0, end; at < c.text.size(); at = end + 1) {
        end = std::min(c.text.find('\n', at), c.text.size());
        lines.push_back(c.text.substr(at, end - at));
      }
      for (int i = 0; i < c.before; ++i) EXPECT_EQ(get_line(in.file), lines[i]);
      const count line_before = in.file->line;
      std::string into = "kept";
      const std::string message = refused_after(c.allowed, [&] { get_line(in.file, into); });
      EXPECT_EQ(into, "");
      const auto next = static_cast<std::size_t>(c.before) + (kind == source::pipe);
      if (kind == source::regular) {
        EXPECT_EQ(message, "out of memory for a line");
        EXPECT_EQ(in.file->line, line_before);
      } else {
        EXPECT_EQ(message, skipped);
        EXPECT_EQ(in.file->line, line_before + 1);
      }
      EXPECT_EQ(in.file->col, 1);
      for (std::size_t i = next; i < lines.size(); ++i) EXPECT_EQ(get_line(in.file), lines[i]);
      EXPECT_TRUE(end_of_file(in.file));
    }
  }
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
