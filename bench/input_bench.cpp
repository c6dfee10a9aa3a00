// Text input from a regular file against C stdio and iostreams over the same
// file: get of characters against a getc_unlocked loop, and get_line (into a
// span, and into a string the caller keeps) against getline(3) and
// std::getline on an std::ifstream (into one string kept across the lines,
// and into a new string for each line), over lines of one length and of
// 1 .. 160, beside the read(2) floor they share. Library and peers run
// round by round in one benchmark, each round in another order; each reports
// the median of its per-round time ratios, so that load on the machine
// cancels out, and each pass's reading is checked.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <coinfold/runtime/startup.h>
#include <coinfold/text_io/text_io.h>
#include "bench/bench_support.h"

namespace {

namespace tio = coinfold::text_io;
namespace cb = coinfold::bench;

std::string scratch_path(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/coinfold-bench-" + name;
}

// Lines of printable characters, each ended by an LM.
std::string make_text(std::size_t lines, std::size_t min_len, std::size_t max_len) {
  std::mt19937 gen(20261220);
  std::uniform_int_distribution<int> ch(' ', '~');
  std::uniform_int_distribution<std::size_t> len(min_len, max_len);
  std::string s;
  for (std::size_t i = 0; i < lines; ++i) {
    const std::size_t n = len(gen);
    for (std::size_t k = 0; k < n; ++k) s.push_back(static_cast<char>(ch(gen)));
    s.push_back('\n');
  }
  return s;
}

std::string write_file(const char* name, const std::string& text) {
  const std::string path = scratch_path(name);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  return path;
}

void init_once() {
  static const bool done = (coinfold::runtime::moxinit(), true);
  (void)done;
}

tio::text_afcb* open_input(const std::string& path) {
  tio::text_afcb* file = nullptr;
  tio::open(file, tio::in_file, std::fopen(path.c_str(), "r"));
  return file;
}

void rewind_input(tio::text_afcb* file) {
  std::rewind(file->stream);
  file->page = file->line = file->col = 1;
  file->before_lm = file->before_lm_pm = false;
}

// What a pass read, checked after it against what the file holds.
struct reading {
  tio::text_afcb* file;
  std::FILE* peer;
  std::ifstream* stream;
  std::size_t expected;
  std::size_t sum = 0;
  bool wrong = false;
};

// Checks what contender i's pass read, and rewinds its input, outside the timing: get_line
// into a string and into a span read the library's file, getline(3) the stdio one, and the
// two std::getline forms the stream.
void check_and_rewind(reading& r, std::size_t i) {
  if (r.sum != r.expected) r.wrong = true;
  r.sum = 0;
  if (i <= 1) {
    rewind_input(r.file);
  } else if (i == 2) {
    std::rewind(r.peer);
  } else {
    r.stream->clear();
    r.stream->seekg(0);
  }
}

// About 1 MB: 13 000 lines of 1 .. 160 characters; get of every character against a
// getc_unlocked loop over the same file, in rotated rounds, beside the floor of a getc_unlocked
// loop that keeps page, line and column as get does.
void BM_get_characters(benchmark::State& state) {
  init_once();
  const std::string text = make_text(13'000, 1, 160);
  const std::string path = write_file("get-chars", text);
  std::size_t chars = 0, expected = 0;
  for (char c : text) {
    if (c == '\n') continue;
    ++chars;
    expected += static_cast<unsigned char>(c);
  }
  tio::text_afcb* file = open_input(path);
  std::FILE* peer = std::fopen(path.c_str(), "r");
  struct context {
    tio::text_afcb* file;
    std::FILE* peer;
    std::FILE* peer2;
    std::size_t chars;
    std::size_t sum[3];
  } c{file, peer, std::fopen(path.c_str(), "r"), chars, {}};
  cb::interleaved run(state,
                      {{"get",
                        [](void* p) {
                          auto& x = *static_cast<context*>(p);
                          unsigned sum = 0;
                          tio::text_afcb* const f = x.file;
                          for (std::size_t i = 0; i < x.chars; ++i)
                            sum += static_cast<unsigned char>(tio::get(f));
                          x.sum[0] = sum;
                        },
                        &c},
                       {"getc_unlocked",
                        [](void* p) {
                          auto& x = *static_cast<context*>(p);
                          unsigned sum = 0;
                          for (int ch; (ch = getc_unlocked(x.peer)) != EOF;)
                            if (ch != '\n') sum += static_cast<unsigned>(ch);
                          x.sum[1] = sum;
                        },
                        &c},
                       {"getc_counted_floor",
                        [](void* p) {
                          // What get must do besides taking the byte: page, line and column
                          // kept in memory, where a caller can read them after each
                          // character, the column stopped at its last value, and page
                          // terminators counted apart (the file is a regular file).
                          auto& x = *static_cast<context*>(p);
                          struct {
                            std::int32_t page = 1, line = 1, col = 1;
                          } counters;
                          benchmark::DoNotOptimize(&counters);
                          unsigned sum = 0;
                          for (int ch; (ch = getc_unlocked(x.peer2)) != EOF;) {
                            if (ch == '\n') {
                              ++counters.line;
                              counters.col = 1;
                            } else if (ch == '\f') {
                              ++counters.page;
                              counters.line = 1;
                            } else if (counters.col != INT32_MAX) {
                              ++counters.col;
                              sum += static_cast<unsigned>(ch);
                            }
                            benchmark::ClobberMemory();
                          }
                          x.sum[2] = sum;
                        },
                        &c}},
                      static_cast<double>(chars));
  bool wrong = false;
  run.run([&](std::size_t i) {
    if (c.sum[i] != static_cast<unsigned>(expected)) wrong = true;
    if (i == 0) {
      if (file->line != 13'000) wrong = true;
      rewind_input(file);
    } else {
      std::rewind(i == 1 ? peer : c.peer2);
    }
  });
  run.report();
  tio::close(file);
  std::fclose(peer);
  std::fclose(c.peer2);
  std::remove(path.c_str());
  if (wrong) state.SkipWithError("get and getc_unlocked disagree");
  cb::expect_no_allocation(state, run, {0});
}
BENCHMARK(BM_get_characters)->Name("get_characters")->Unit(benchmark::kMillisecond);

// 100 000 lines of 80 characters: get_line into a std::string and into a span against
// getline(3) and std::getline on an std::ifstream (into one string kept across the lines, and
// into a new string for each line, as a function result has), in rotated rounds.
void BM_get_line(benchmark::State& state) {
  init_once();
  constexpr std::size_t lines = 100'000;
  const std::string text = make_text(lines, 80, 80);
  const std::string path = write_file("get-line", text);
  std::size_t expected = 0;
  for (std::size_t i = 0; i < lines; ++i)
    expected += 80 + static_cast<unsigned char>(text[i * 81 + 79]);
  std::ifstream stream(path);
  reading r{open_input(path), std::fopen(path.c_str(), "r"), &stream, expected};
  char* buffer = nullptr;
  std::size_t capacity = 0;
  auto get_line_string = [&] {
    std::size_t sum = 0;
    for (std::size_t i = 0; i < lines; ++i) {
      const std::string s = tio::get_line(r.file);
      sum += s.size() + static_cast<unsigned char>(s.back());
    }
    r.sum = sum;
  };
  std::string kept;
  kept.reserve(256);
  auto get_line_kept = [&] {
    std::size_t sum = 0;
    for (std::size_t i = 0; i < lines; ++i) {
      tio::get_line(r.file, kept);
      sum += kept.size() + static_cast<unsigned char>(kept.back());
    }
    r.sum = sum;
  };
  auto get_line_span = [&] {
    std::size_t sum = 0;
    char line[256];
    for (std::size_t i = 0; i < lines; ++i) {
      const std::size_t n = tio::get_line(r.file, line);
      sum += n + static_cast<unsigned char>(line[n - 1]);
    }
    r.sum = sum;
  };
  auto getline_c = [&] {
    std::size_t sum = 0;
    for (ssize_t n; (n = getline(&buffer, &capacity, r.peer)) > 0;)
      sum += static_cast<std::size_t>(n - 1) + static_cast<unsigned char>(buffer[n - 2]);
    r.sum = sum;
  };
  auto std_getline = [&] {
    std::size_t sum = 0;
    for (std::string s; std::getline(*r.stream, s);)
      sum += s.size() + static_cast<unsigned char>(s.back());
    r.sum = sum;
  };
  auto std_getline_new_string = [&] {
    std::size_t sum = 0;
    for (;;) {
      std::string s;
      if (!std::getline(*r.stream, s)) break;
      sum += s.size() + static_cast<unsigned char>(s.back());
    }
    r.sum = sum;
  };
  cb::interleaved run(
      state,
      {cb::make_contender("get_line", get_line_string),
       cb::make_contender("get_line_span", get_line_span), cb::make_contender("getline", getline_c),
       cb::make_contender("std_getline", std_getline),
       cb::make_contender("std_getline_new_string", std_getline_new_string),
       cb::make_contender("get_line_kept", get_line_kept)},
      static_cast<double>(lines));
  // get_line_kept reads the library's file, as the first two do.
  run.run([&](std::size_t i) {
    if ((i <= 1 || i == 5) && r.file->line != lines + 1) r.wrong = true;
    check_and_rewind(r, i == 5 ? 0 : i);
  });
  run.report();
  std::free(buffer);
  tio::close(r.file);
  std::fclose(r.peer);
  std::remove(path.c_str());
  if (r.wrong) state.SkipWithError("get_line and its peers disagree");
  cb::expect_no_allocation(state, run, {1, 5});
}
BENCHMARK(BM_get_line)->Name("get_line")->Unit(benchmark::kMillisecond);

// 100 000 lines of 1 .. 160 characters: get_line into a span and into a string kept across the
// lines against getline(3), in rotated rounds, beside the floor that all of them share: read(2)
// of the file into memory in blocks of the stream's buffer size, and a search for each line's
// end with a copy of the line out of the text in memory.
void BM_get_line_varied(benchmark::State& state) {
  init_once();
  constexpr std::size_t lines = 100'000;
  const std::string text = make_text(lines, 1, 160);
  const std::string path = write_file("get-line-varied", text);
  std::size_t expected = 0;
  for (std::size_t b = 0, e; (e = text.find('\n', b)) != std::string::npos; b = e + 1)
    expected += e - b + static_cast<unsigned char>(text[e - 1]);
  tio::text_afcb* file = open_input(path);
  std::FILE* peer = std::fopen(path.c_str(), "r");
  const int fd = ::open(path.c_str(), O_RDONLY);
  char* buffer = nullptr;
  std::size_t capacity = 0;
  std::string kept;
  kept.reserve(256);
  std::size_t sum[5] = {};
  auto get_line_span = [&] {
    std::size_t n = 0;
    char line[256];
    for (std::size_t i = 0; i < lines; ++i) {
      const std::size_t k = tio::get_line(file, line);
      n += k + static_cast<unsigned char>(line[k - 1]);
    }
    sum[0] = n;
  };
  auto get_line_kept = [&] {
    std::size_t n = 0;
    for (std::size_t i = 0; i < lines; ++i) {
      tio::get_line(file, kept);
      n += kept.size() + static_cast<unsigned char>(kept.back());
    }
    sum[1] = n;
  };
  auto getline_c = [&] {
    std::size_t n = 0;
    for (ssize_t k; (k = getline(&buffer, &capacity, peer)) > 0;)
      n += static_cast<std::size_t>(k - 1) + static_cast<unsigned char>(buffer[k - 2]);
    sum[2] = n;
  };
  auto read_floor = [&] {
    static char block[BUFSIZ];
    std::size_t n = 0;
    for (ssize_t k; (k = ::read(fd, block, sizeof block)) > 0;) n += static_cast<std::size_t>(k);
    sum[3] = n;
  };
  // The other part of the floor: each line's end searched for and the line copied out of the
  // text in memory.
  auto search_copy_floor = [&] {
    std::size_t n = 0;
    char line[256];
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
      const auto* lm =
          static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      const auto k = static_cast<std::size_t>(lm - p);
      std::memcpy(line, p, k);
      benchmark::DoNotOptimize(line);
      n += k + static_cast<unsigned char>(line[k - 1]);
      p = lm + 1;
    }
    sum[4] = n;
  };
  cb::interleaved run(
      state,
      {cb::make_contender("get_line_span", get_line_span),
       cb::make_contender("get_line_kept", get_line_kept), cb::make_contender("getline", getline_c),
       cb::make_contender("read_floor", read_floor),
       cb::make_contender("search_copy_floor", search_copy_floor)},
      static_cast<double>(lines));
  bool wrong = false;
  run.run([&](std::size_t i) {
    if (sum[i] != (i == 3 ? text.size() : expected)) wrong = true;
    if (i <= 1) {
      if (file->line != lines + 1) wrong = true;
      rewind_input(file);
    } else if (i == 2) {
      std::rewind(peer);
    } else if (i == 3) {
      ::lseek(fd, 0, SEEK_SET);
    }
  });
  run.report();
  std::free(buffer);
  ::close(fd);
  tio::close(file);
  std::fclose(peer);
  std::remove(path.c_str());
  if (wrong) state.SkipWithError("get_line and its peers disagree");
  cb::expect_no_allocation(state, run, {0, 1});
}
BENCHMARK(BM_get_line_varied)->Name("get_line_varied")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return cb::run_benchmarks(argc, argv);
}
