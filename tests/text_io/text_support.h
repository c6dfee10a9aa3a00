// Helpers for the text file tests: failure checks, files in a temporary
// folder wrapped as text files, and a stream that records its writes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <coinfold/runtime/exceptions.h>
#include <coinfold/runtime/io_exceptions.h>
#include <coinfold/runtime/startup.h>
#include <coinfold/text_io/file_io.h>
#include <coinfold/text_io/text_io.h>
#include "tests/support/failure.h"
#include "tests/support/process.h"

namespace coinfold::testing {

namespace rt = coinfold::runtime;
namespace tio = coinfold::text_io;

// The units are initialised once for the test program, as start-up does,
// and shut down at its end, which closes whatever a test left open.
class run_time_environment : public ::testing::Environment {
 public:
  void SetUp() override { rt::moxinit(); }
  void TearDown() override { rt::moxfinal(); }
};

// A text file on a real file in a fresh folder, through a stdio stream
// opened here.
class text_file_test : public ::testing::Test {
 protected:
  temp_dir dir;
  std::string path = dir.file("t.txt");
  tio::text_afcb* file = nullptr;

  void open_with(const char* fopen_mode, tio::file_mode mode, std::string_view form = {}) {
    std::FILE* s = std::fopen(path.c_str(), fopen_mode);
    ASSERT_NE(s, nullptr);
    tio::open(file, mode, s, form, path);
  }
  void open_out() { open_with("w", tio::out_file); }
  // The bytes on disk once the stream's buffer is handed over.
  std::string contents() {
    if (file) tio::flush(file);
    return read_file(path);
  }
  std::string closed_contents() {
    tio::close(file);
    return read_file(path);
  }
  void TearDown() override {
    if (file) tio::close(file);
  }
};

// An unbuffered stream whose every write call is recorded: one fwrite
// arrives as one write. A write that would pass the capacity fails whole.
// The text file that wraps the stream closes it.
class recording_stream {
 public:
  explicit recording_stream(std::size_t capacity = SIZE_MAX) : room_(capacity) {
    cookie_io_functions_t io{nullptr, record, nullptr, nullptr};
    stream_ = fopencookie(this, "w", io);
    std::setvbuf(stream_, nullptr, _IONBF, 0);
  }
  recording_stream(const recording_stream&) = delete;
  recording_stream& operator=(const recording_stream&) = delete;
  std::FILE* stream() const { return stream_; }
  const std::vector<std::string>& writes() const { return writes_; }

 private:
  static ssize_t record(void* cookie, const char* data, size_t n) {
    auto* self = static_cast<recording_stream*>(cookie);
    if (n > self->room_) return -1;
    self->room_ -= n;
    self->writes_.emplace_back(data, n);
    return static_cast<ssize_t>(n);
  }
  std::size_t room_;
  std::FILE* stream_ = nullptr;
  std::vector<std::string> writes_;
};

}  // namespace coinfold::testing
