#!/usr/bin/env bash
# Whole programs against peers doing the same work, by wall time in alternating rounds (each
# round one hyperfine run of both, every other round starting with the other program),
# reported as the median of the per-round ratios (own time / peer time):
#   whole_program  the coinfold process against a C program making the same 100 000 checked
#                  additions and printing the same two lines with printf;
#   ledger         the ledger workload written with coinfold against the same in plain C++
#                  (std::getline, std::from_chars, {fmt}) over 10^6 generated lines.
# Each pair must write the same bytes. Writes build/bench/results/<name>.json. Needs hyperfine
# (Debian package "hyperfine"). WHOLE_PROGRAM_ROUNDS, LEDGER_ROUNDS and LEDGER_LINES shorten it.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset bench >/dev/null
cmake --build --preset bench -j "${BENCH_JOBS:-6}" \
  --target coinfold whole_peer ledger_coinfold ledger_plain >/dev/null
out=build/bench/results
mkdir -p "$out"

# compare NAME ROUNDS RUNS OWN PEER
compare() {
  local name=$1 rounds=$2 runs=$3 own=$4 peer=$5
  cmp <($own) <($peer) || { echo "$name: the two programs write different bytes" >&2; exit 1; }
  local r order
  for r in $(seq 1 "$rounds"); do
    if ((r % 2)); then order=("$peer" "$own"); else order=("$own" "$peer"); fi
    hyperfine -N --style none --warmup 2 --runs "$runs" --export-json "$out/${name}_$r.json" \
      "${order[@]}" >/dev/null
  done
  python3 - "$out" "$name" "$rounds" "$own" "$peer" <<'PY'
import json, statistics, sys
out, name, rounds, own, peer = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5]
ratios, own_t, peer_t = [], [], []
for r in range(1, rounds + 1):
    m = {x["command"]: x["median"] for x in json.load(open(f"{out}/{name}_{r}.json"))["results"]}
    ratios.append(m[own] / m[peer])
    own_t.append(m[own])
    peer_t.append(m[peer])
summary = {"own_ms": statistics.median(own_t) * 1e3, "peer_ms": statistics.median(peer_t) * 1e3,
           "own_per_peer": statistics.median(ratios), "rounds": rounds}
json.dump(summary, open(f"{out}/{name}.json", "w"))
print(f"{name}: {summary['own_ms']:.3f} ms against {summary['peer_ms']:.3f} ms, "
      f"own / peer = {summary['own_per_peer']:.3f} (median of {rounds} alternating rounds)")
PY
}

compare whole_program "${WHOLE_PROGRAM_ROUNDS:-10}" 200 build/bench/program/coinfold \
  build/bench/bench/whole_peer

lines=${LEDGER_LINES:-1000000}
ledger_in=build/bench/ledger/ledger_$lines.txt
if [[ ! -f $ledger_in || bench/ledger_input.py -nt $ledger_in ]]; then
  mkdir -p build/bench/ledger
  python3 bench/ledger_input.py "$ledger_in" "$lines"
fi
compare ledger "${LEDGER_ROUNDS:-6}" 5 "build/bench/bench/ledger_coinfold $ledger_in" \
  "build/bench/bench/ledger_plain $ledger_in"
