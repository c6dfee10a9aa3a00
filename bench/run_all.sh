#!/usr/bin/env bash
# Every benchmark in one run: each program measures the library beside its peers, interleaved
# in one loop, and exits non-zero when any benchmark reports an error; then the tables and the
# scale plot from their JSON, and the whole program against a minimal C program.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/bench/results
cmake --preset bench >/dev/null
cmake --build --preset bench -j "${BENCH_JOBS:-6}" >/dev/null
mkdir -p "$out"
for b in image_bench scan_bench soft_scan_bench output_bench input_bench field_input_bench accumulate_bench; do
  echo "== $b"
  build/bench/bench/$b --benchmark_min_time="${BENCH_MIN_TIME:-0.5}" \
    --benchmark_out="$out/$b.json" --benchmark_out_format=json
done
echo "== tables (plot in $out/scale.svg)"
python3 bench/report.py "$out" "$out/scale.svg"
echo "== whole program"
bench/whole_program.sh
