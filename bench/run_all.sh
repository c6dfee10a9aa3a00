#!/usr/bin/env bash
# Every benchmark in one run: each program runs its peers beside it and
# reports the ratios; then the whole program against a minimal C program.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null
for b in image_bench scan_bench soft_scan_bench output_bench input_bench field_input_bench accumulate_bench; do
  echo "== $b"
  build/bench/bench/$b --benchmark_min_time=0.5
done
echo "== whole program"
bench/whole_program.sh
