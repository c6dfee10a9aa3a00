#!/usr/bin/env bash
# Every benchmark in one run: each program measures the library beside its peers, interleaved
# in one loop, and exits non-zero when any benchmark reports an error (which stops the run);
# then the whole programs against their peers; then the performance document
# (doc/performance.md) and the scale plot (bench/figures/scale.svg), both from this run's
# results alone. BENCH_MIN_TIME shortens the benchmarks; see whole_program.sh for its own.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/bench/results
cmake --preset bench >/dev/null
cmake --build --preset bench ${BENCH_JOBS:+-j "$BENCH_JOBS"} >/dev/null
rm -rf "$out"
mkdir -p "$out"
for b in image_bench scan_bench soft_scan_bench output_bench input_bench field_input_bench accumulate_bench postgres_bench math_bench; do
  echo "== $b"
  build/bench/bench/$b --benchmark_min_time="${BENCH_MIN_TIME:-0.5}" \
    --benchmark_out="$out/$b.json" --benchmark_out_format=json
done
echo "== whole programs"
bench/whole_program.sh
echo "== doc/performance.md and bench/figures/scale.svg"
mkdir -p doc bench/figures
python3 bench/report.py "$out" doc/performance.md bench/figures/scale.svg
