// The file-level operations take a bare nullptr, a text handle and a plain
// block alike, each without ambiguity, and behave as the file layer's own.
#include <gtest/gtest.h>

#include <concepts>
#include <cstddef>
#include <string_view>

#include "tests/text_io/text_support.h"

namespace {

using namespace coinfold::testing;

// The concept settles at compile time that the calls resolve for four argument types, and the
// tests then check results at run time. Null arguments of two types must give the same failures,
// the standard files show the answers for open ones, and a fixture's file shows that flush moves
// real bytes.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new run_time_environment);

// Each call names exactly one operation.
template <class File>
concept has_file_operations = requires(File f) {
  { tio::name(f) } -> std::same_as<std::string_view>;
  { tio::form(f) } -> std::same_as<std::string_view>;
  { tio::mode(f) } -> std::same_as<tio::file_mode>;
  { tio::is_open(f) } -> std::same_as<bool>;
  tio::flush(f);
};
// A nullptr converts equally well to both block pointer types, so these calls compile only if the
// overload set settles the choice itself.
static_assert(has_file_operations<std::nullptr_t>);
static_assert(has_file_operations<tio::text_afcb*>);
static_assert(has_file_operations<tio::afcb*>);
static_assert(has_file_operations<tio::file_type>);

TEST(FileOverloads, ANullptrIsAFileThatIsNotOpen) {
  EXPECT_FAILURE(tio::name(nullptr), &rt::status_error, "s-fileio:677");
  EXPECT_FAILURE(tio::form(nullptr), &rt::status_error, "s-fileio:497");
  EXPECT_FAILURE(tio::mode(nullptr), &rt::status_error, "s-fileio:664");
  EXPECT_FAILURE(tio::flush(nullptr), &rt::status_error, "s-fileio:187");
  EXPECT_FALSE(tio::is_open(nullptr));
  // The answer must also be a constant expression, which the run-time check above cannot show.
  static_assert(!tio::is_open(nullptr));
}

TEST(FileOverloads, ANullTextHandleFailsAsTheFileLayerDoes) {
  tio::text_afcb* closed = nullptr;
  EXPECT_FAILURE(tio::name(closed), &rt::status_error, "s-fileio:677");
  EXPECT_FAILURE(tio::form(closed), &rt::status_error, "s-fileio:497");
  EXPECT_FAILURE(tio::mode(closed), &rt::status_error, "s-fileio:664");
  EXPECT_FAILURE(tio::flush(closed), &rt::status_error, "s-fileio:187");
  EXPECT_FALSE(tio::is_open(closed));
}

TEST(FileOverloads, TheStandardFilesAnswerThroughTheTextForms) {
  EXPECT_EQ(tio::name(tio::standard_output()), "*stdout");
  EXPECT_EQ(tio::form(tio::standard_output()), "");
  EXPECT_EQ(tio::mode(tio::standard_input()), tio::in_file);
  EXPECT_TRUE(tio::is_open(tio::standard_error()));
  // This file is open, so flush gets past the status check and fails on the mode instead.
  EXPECT_FAILURE(tio::flush(tio::standard_input()), &rt::mode_error, "s-fileio:189");
}

class FileOverloadsOnAFile : public text_file_test {};

TEST_F(FileOverloadsOnAFile, FlushOfATextFileHandsOverItsBuffer) {
  open_out();
  // Four characters stay well below 4096, so the put alone must leave the file on disk empty.
  tio::make_buffered(file, 4096);
  tio::put(file, "kept");
  EXPECT_EQ(read_file(path), "");
  tio::flush(file);
  EXPECT_EQ(read_file(path), "kept");
  // Four characters from column 1 give 1 + 4 = 5; flushing must not move the column.
  EXPECT_EQ(tio::col(file), 5);
  EXPECT_EQ(tio::name(file), path);
  EXPECT_EQ(tio::mode(file), tio::out_file);
}

}  // namespace
