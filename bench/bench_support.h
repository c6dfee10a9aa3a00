// Interleaved timing of a library pass beside its peers, and a benchmark main that fails on
// any benchmark error.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/allocation_count.h"

namespace coinfold::bench {

// One pass: the same work for every contender (one pass over the same inputs).
struct contender {
  std::string name;
  void (*pass)(void* context);
  void* context;
};

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::size_t mid = v.size() / 2;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid), v.end());
  double m = v[mid];
  if (v.size() % 2 == 0) {
    m = (m + *std::max_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid))) / 2;
  }
  return m;
}

// The position of contender k in round r of n contenders: each round in another order (rotated
// and reversed in turn), so that load on the machine falls on all of them alike.
inline std::size_t rotated(std::size_t round, std::size_t k, std::size_t n) {
  std::size_t i = (round / 2 + k) % n;
  return round % 2 ? n - 1 - i : i;
}

// Runs every contender once per benchmark iteration (a round), in the rotated order. Reports,
// per contender, the median time per item (<name>_ns) and the allocations its passes made
// (<name>_allocations, counted around each pass, outside the timing), and, for each contender
// against each later one, the median of the per-round ratios (<one>_per_<later>).
// The vectors are reserved before the loop, so the loop itself allocates nothing.
class interleaved {
 public:
  interleaved(benchmark::State& state, std::vector<contender> c, double items_per_pass)
      : state_(state),
        c_(std::move(c)),
        items_(items_per_pass),
        times_(c_.size()),
        allocations_(c_.size()) {
    for (auto& t : times_) t.reserve(static_cast<std::size_t>(state.max_iterations));
  }

  // The timed loop; between is called outside the timing after each pass (to rewind a file,
  // say) with the contender's index.
  template <class Between>
  void run(Between between) {
    const std::size_t n = c_.size();
    std::size_t round = 0;
    for (auto _ : state_) {
      for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = rotated(round, k, n);
        const long before = testing::allocation_count();
        auto t0 = std::chrono::steady_clock::now();
        c_[i].pass(c_[i].context);
        auto t1 = std::chrono::steady_clock::now();
        allocations_[i] += testing::allocation_count() - before;
        times_[i].push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
        between(i);
      }
      ++round;
    }
  }
  void run() {
    run([](std::size_t) {});
  }

  // Median per-round ratio of contender a's time to contender b's.
  double ratio(std::size_t a, std::size_t b) const {
    std::vector<double> r;
    r.reserve(times_[a].size());
    for (std::size_t k = 0; k < times_[a].size(); ++k) r.push_back(times_[a][k] / times_[b][k]);
    return median(r);
  }
  double ns_per_item(std::size_t a) const { return median(times_[a]) / items_; }
  long allocations(std::size_t a) const { return allocations_[a]; }

  void report() const {
    for (std::size_t i = 0; i < c_.size(); ++i) {
      state_.counters[c_[i].name + "_ns"] = ns_per_item(i);
      state_.counters[c_[i].name + "_allocations"] = static_cast<double>(allocations_[i]);
    }
    for (std::size_t i = 0; i < c_.size(); ++i)
      for (std::size_t j = i + 1; j < c_.size(); ++j)
        state_.counters[c_[i].name + "_per_" + c_[j].name] = ratio(i, j);
    state_.SetItemsProcessed(
        static_cast<std::int64_t>(static_cast<double>(state_.iterations()) * items_));
  }

 private:
  benchmark::State& state_;
  std::vector<contender> c_;
  double items_;
  std::vector<std::vector<double>> times_;
  std::vector<long> allocations_;
};

// Fails the benchmark when one of the contenders named allocated in the measured loop.
inline void expect_no_allocation(benchmark::State& state, const interleaved& run,
                                 std::initializer_list<std::size_t> contenders) {
  for (std::size_t i : contenders) {
    if (run.allocations(i) != 0) {
      state.SkipWithError("the measured loop allocates");
      return;
    }
  }
}

// Wraps a callable as a contender pass.
template <class F>
contender make_contender(std::string name, F& f) {
  return {std::move(name), [](void* c) { (*static_cast<F*>(c))(); }, &f};
}

// The console report, remembering whether any benchmark failed.
class failing_reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.error_occurred) failed_ = true;
  }
  bool failed() const { return failed_; }

 private:
  bool failed_ = false;
};

// main for a benchmark program: exit status 1 when any benchmark reported an error.
inline int run_benchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  failing_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (reporter.failed()) std::fprintf(stderr, "a benchmark reported an error\n");
  return reporter.failed() ? 1 : 0;
}

}  // namespace coinfold::bench
