// An input text file over real bytes: a regular file in a temporary folder, a pipe, or an
// unbuffered stream.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include <coinfold/text_io/text_io.h>
#include "tests/support/process.h"

namespace coinfold::testing {

// An unbuffered stream hands its characters out one by one, so that every
// field goes through the loaders' character steps; on a buffered one the
// loaders take a field that the buffer already holds in one step.
enum class source { regular, pipe, unbuffered };

inline const char* source_name(source s) {
  switch (s) {
    case source::regular:
      return "regular file";
    case source::pipe:
      return "pipe";
    case source::unbuffered:
      return "unbuffered regular file";
  }
  return "?";
}

// An in_file text file whose stream reads contents from a regular file in a
// temporary folder, or from a pipe that holds all of it and is then closed.
class input_file {
 public:
  input_file(source kind, const std::string& contents, std::string_view name = "input") {
    std::FILE* s = nullptr;
    if (kind != source::pipe) {
      const std::string path = dir_.file("in.txt");
      std::FILE* w = std::fopen(path.c_str(), "wb");
      if (!w) throw std::runtime_error("fopen");
      std::fwrite(contents.data(), 1, contents.size(), w);
      std::fclose(w);
      s = std::fopen(path.c_str(), "r");
      if (kind == source::unbuffered) std::setvbuf(s, nullptr, _IONBF, 0);
    } else {
      int fds[2];
      if (::pipe(fds) != 0) throw std::runtime_error("pipe");
      std::size_t done = 0;
      while (done < contents.size()) {
        const ssize_t n = ::write(fds[1], contents.data() + done, contents.size() - done);
        if (n <= 0) throw std::runtime_error("pipe write");
        done += static_cast<std::size_t>(n);
      }
      ::close(fds[1]);
      s = ::fdopen(fds[0], "r");
    }
    text_io::open(file, text_io::in_file, s, {}, name);
  }
  ~input_file() {
    if (file) text_io::close(file);
  }
  input_file(const input_file&) = delete;
  input_file& operator=(const input_file&) = delete;

  // What the stream still holds, read past the text file.
  std::string rest() {
    std::string r;
    for (int ch; (ch = std::fgetc(file->stream)) != EOF;) r.push_back(static_cast<char>(ch));
    return r;
  }

  text_io::text_afcb* file = nullptr;

 private:
  temp_dir dir_;
};

}  // namespace coinfold::testing
