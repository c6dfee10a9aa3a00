#!/usr/bin/env bash
# Builds the fuzz preset and runs each target for a bounded time (default 60
# seconds) from its seed corpus. New inputs go to a scratch directory, so the
# corpus in the tree stays small; a crashing input is written to fuzz/ and
# belongs in fuzz/corpus/<target>/ once fixed, where every build replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

cmake --preset fuzz >/dev/null
cmake --build build/fuzz --target scan_fuzzer

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
build/fuzz/fuzz/scan_fuzzer -max_total_time="$seconds" -max_len=512 -timeout=10 \
  -print_final_stats=1 -artifact_prefix=fuzz/ "$scratch" fuzz/corpus/scan
