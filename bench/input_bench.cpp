// Text input from a regular file against C stdio and iostreams over the same
// file: get of characters against a getc_unlocked loop, and the function
// get_line against getline(3) and std::getline on an std::ifstream (into one
// string kept across the lines, and into a new string for each line). Library
// and peers run round by round in one benchmark; each reports the median of
// its per-round time ratios, so that load on the machine cancels out.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <coinfold/runtime/startup.h>
#include <coinfold/text_io/text_io.h>

namespace {

namespace tio = coinfold::text_io;
using clock_type = std::chrono::steady_clock;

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

double seconds_of(clock_type::time_point a, clock_type::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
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

// About 1 MB: 13 000 lines of 1 .. 160 characters.
void BM_get_characters(benchmark::State& state) {
  init_once();
  const std::string text = make_text(13'000, 1, 160);
  const std::string path = write_file("get-chars", text);
  const std::size_t chars =
      text.size() - static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  tio::text_afcb* file = open_input(path);
  std::FILE* peer = std::fopen(path.c_str(), "r");
  std::vector<double> ratios;
  double lib_s = 0, peer_s = 0;
  for (auto _ : state) {
    rewind_input(file);
    std::rewind(peer);
    const auto t0 = clock_type::now();
    unsigned sum = 0;
    tio::text_afcb* const f = file;
    for (std::size_t i = 0; i < chars; ++i) sum += static_cast<unsigned char>(tio::get(f));
    const auto t1 = clock_type::now();
    unsigned peer_sum = 0;
    for (int c; (c = getc_unlocked(peer)) != EOF;)
      if (c != '\n') peer_sum += static_cast<unsigned>(c);
    const auto t2 = clock_type::now();
    if (sum != peer_sum || file->line != 13'000) {
      state.SkipWithError("get and getc_unlocked disagree");
      break;
    }
    benchmark::DoNotOptimize(sum);
    lib_s += seconds_of(t0, t1);
    peer_s += seconds_of(t1, t2);
    ratios.push_back(seconds_of(t0, t1) / seconds_of(t1, t2));
  }
  tio::close(file);
  std::fclose(peer);
  std::remove(path.c_str());
  const double rounds = static_cast<double>(state.iterations());
  state.counters["get_ns_per_char"] = lib_s * 1e9 / rounds / static_cast<double>(chars);
  state.counters["getc_unlocked_ns_per_char"] = peer_s * 1e9 / rounds / static_cast<double>(chars);
  state.counters["ratio_get_to_getc_unlocked"] = median(ratios);
}
BENCHMARK(BM_get_characters)->Unit(benchmark::kMillisecond);

// 100 000 lines of 80 characters.
void BM_get_line(benchmark::State& state) {
  init_once();
  constexpr std::size_t lines = 100'000;
  const std::string text = make_text(lines, 80, 80);
  const std::string path = write_file("get-line", text);
  tio::text_afcb* file = open_input(path);
  std::FILE* peer = std::fopen(path.c_str(), "r");
  std::ifstream stream(path);
  char* buffer = nullptr;
  std::size_t capacity = 0;
  std::vector<double> to_getline, to_std_getline, to_fresh;
  double lib_s = 0, getline_s = 0, std_s = 0;
  for (auto _ : state) {
    rewind_input(file);
    std::rewind(peer);
    stream.clear();
    stream.seekg(0);
    const auto t0 = clock_type::now();
    std::size_t sum = 0;
    for (std::size_t i = 0; i < lines; ++i) {
      const std::string s = tio::get_line(file);
      sum += s.size() + static_cast<unsigned char>(s.back());
    }
    const auto t1 = clock_type::now();
    std::size_t peer_sum = 0;
    for (ssize_t n; (n = getline(&buffer, &capacity, peer)) > 0;)
      peer_sum += static_cast<std::size_t>(n - 1) + static_cast<unsigned char>(buffer[n - 2]);
    const auto t2 = clock_type::now();
    std::size_t std_sum = 0;
    for (std::string s; std::getline(stream, s);)
      std_sum += s.size() + static_cast<unsigned char>(s.back());
    const auto t3 = clock_type::now();
    // The same with a new string for each line, as a function result has.
    stream.clear();
    stream.seekg(0);
    const auto t4 = clock_type::now();
    std::size_t fresh_sum = 0;
    for (;;) {
      std::string s;
      if (!std::getline(stream, s)) break;
      fresh_sum += s.size() + static_cast<unsigned char>(s.back());
    }
    const auto t5 = clock_type::now();
    if (sum != peer_sum || sum != std_sum || sum != fresh_sum || file->line != lines + 1) {
      state.SkipWithError("get_line and its peers disagree");
      break;
    }
    lib_s += seconds_of(t0, t1);
    getline_s += seconds_of(t1, t2);
    std_s += seconds_of(t2, t3);
    to_getline.push_back(seconds_of(t0, t1) / seconds_of(t1, t2));
    to_std_getline.push_back(seconds_of(t0, t1) / seconds_of(t2, t3));
    to_fresh.push_back(seconds_of(t0, t1) / seconds_of(t4, t5));
  }
  std::free(buffer);
  tio::close(file);
  std::fclose(peer);
  std::remove(path.c_str());
  const double per_line = 1e9 / static_cast<double>(state.iterations()) / lines;
  state.counters["get_line_ns_per_line"] = lib_s * per_line;
  state.counters["getline_ns_per_line"] = getline_s * per_line;
  state.counters["std_getline_ns_per_line"] = std_s * per_line;
  state.counters["ratio_get_line_to_getline"] = median(to_getline);
  state.counters["ratio_get_line_to_std_getline"] = median(to_std_getline);
  state.counters["ratio_get_line_to_std_getline_new_string"] = median(to_fresh);
}
BENCHMARK(BM_get_line)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
