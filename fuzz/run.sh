#!/usr/bin/env bash
# Builds the fuzz preset and runs each target from its seed corpus, sharing a
# bounded time (default 90 seconds in all) between them. The targets and
# their input bounds are those of the coinfold_add_fuzzer calls in
# fuzz/CMakeLists.txt. New inputs go to a scratch directory, so the corpus in
# the tree stays small; a crashing input is written to fuzz/ and belongs in
# fuzz/corpus/<target>/ once fixed, where every build replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-90}

cmake --preset fuzz >/dev/null
names=()
bounds=()
while read -r name max_len; do
  [ -n "$name" ] || continue
  names+=("$name")
  bounds+=("$max_len")
done < build/fuzz/fuzz/targets.txt
each=$((seconds / ${#names[@]}))
if [ "$each" -lt 1 ]; then each=1; fi
cmake --build build/fuzz --target "${names[@]/%/_fuzzer}"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for i in "${!names[@]}"; do
  name=${names[$i]}
  mkdir "$scratch/$name"
  "build/fuzz/fuzz/${name}_fuzzer" -max_total_time="$each" -max_len="${bounds[$i]}" -timeout=10 \
    -print_final_stats=1 -artifact_prefix=fuzz/ "$scratch/$name" "fuzz/corpus/$name"
done
