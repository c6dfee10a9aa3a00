#!/usr/bin/env bash
# Builds the fuzz preset and runs each target from its seed corpus, sharing a
# bounded time (default 90 seconds in all) between them. New inputs go to a
# scratch directory, so the corpus in the tree stays small; a crashing input
# is written to fuzz/ and belongs in fuzz/corpus/<target>/ once fixed, where
# every build replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-90}
targets=(scan text_input field read_fault chars json)
each=$((seconds / ${#targets[@]}))
if [ "$each" -lt 1 ]; then each=1; fi

cmake --preset fuzz >/dev/null
cmake --build build/fuzz --target "${targets[@]/%/_fuzzer}"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/scan" "$scratch/text_input" "$scratch/field" "$scratch/read_fault" "$scratch/chars" "$scratch/json"
build/fuzz/fuzz/scan_fuzzer -max_total_time="$each" -max_len=512 -timeout=10 \
  -print_final_stats=1 -artifact_prefix=fuzz/ "$scratch/scan" fuzz/corpus/scan
build/fuzz/fuzz/text_input_fuzzer -max_total_time="$each" -max_len=4096 -timeout=10 \
  -print_final_stats=1 -artifact_prefix=fuzz/ "$scratch/text_input" fuzz/corpus/text_input
build/fuzz/fuzz/field_fuzzer -max_total_time="$each" -max_len=600 -timeout=10 \
  -print_final_stats=1 -artifact_prefix=fuzz/ "$scratch/field" fuzz/corpus/field
build/fuzz/fuzz/read_fault_fuzzer -max_total_time="$each" -max_len=4096 -timeout=10 \
  -print_final_stats=1 -artifact_prefix=fuzz/ "$scratch/read_fault" fuzz/corpus/read_fault
build/fuzz/fuzz/chars_fuzzer -max_total_time="$each" -max_len=64 -timeout=10 \
  -print_final_stats=1 -artifact_prefix=fuzz/ "$scratch/chars" fuzz/corpus/chars
build/fuzz/fuzz/json_fuzzer -max_total_time="$each" -max_len=256 -timeout=10 \
  -print_final_stats=1 -artifact_prefix=fuzz/ "$scratch/json" fuzz/corpus/json
