#!/usr/bin/env bash
# Builds the fuzz preset and runs each target for a bounded time from its
# seed corpus: the scanner for $1 seconds (default 60), the field input for
# $2 seconds (default 30). New inputs go to a scratch directory, so the
# corpus in the tree stays small; a crashing input is written to fuzz/ and
# belongs in fuzz/corpus/<target>/ once fixed, where every build replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
field_seconds=${2:-30}

cmake --preset fuzz >/dev/null
cmake --build build/fuzz --target scan_fuzzer field_fuzzer

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/scan" "$scratch/field"
build/fuzz/fuzz/scan_fuzzer -max_total_time="$seconds" -max_len=512 -timeout=10 \
  -print_final_stats=1 -artifact_prefix=fuzz/ "$scratch/scan" fuzz/corpus/scan
build/fuzz/fuzz/field_fuzzer -max_total_time="$field_seconds" -max_len=600 -timeout=10 \
  -print_final_stats=1 -artifact_prefix=fuzz/ "$scratch/field" fuzz/corpus/field
