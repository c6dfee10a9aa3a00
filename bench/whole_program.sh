#!/usr/bin/env bash
# Whole programs against peers doing the same work, by wall time in alternating rounds (each
# round one hyperfine run of all, each round starting with the next program),
# reported as the median of the per-round ratios (own time / peer time):
#   whole_program  the coinfold process against a C program making the same 100 000 checked
#                  additions and printing the same two lines with printf, and beside them the
#                  floor: a C program that only writes the same bytes with one write;
#   ledger         the ledger workload written with coinfold against the same in plain C++
#                  (std::getline, std::from_chars, {fmt}) over 10^6 generated lines.
# Each pair must write the same bytes. Writes build/bench/results/<name>.json. Needs hyperfine
# (Debian package "hyperfine"). WHOLE_PROGRAM_ROUNDS, LEDGER_ROUNDS and LEDGER_LINES shorten it.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset bench >/dev/null
cmake --build --preset bench -j "${BENCH_JOBS:-6}" \
  --target coinfold whole_peer minimal_write ledger_coinfold ledger_plain >/dev/null
out=build/bench/results
mkdir -p "$out"

# compare NAME ROUNDS RUNS OWN PEER [FLOOR]
# FLOOR, when given, is timed in the same rounds, rotated with the other two.
compare() {
  local name=$1 rounds=$2 runs=$3 own=$4 peer=$5 floor=${6:-}
  cmp <($own) <($peer) || { echo "$name: the two programs write different bytes" >&2; exit 1; }
  local r commands
  commands=("$peer" "$own")
  [[ -n $floor ]] && commands+=("$floor")
  for r in $(seq 1 "$rounds"); do
    hyperfine -N --style none --warmup 2 --runs "$runs" --export-json "$out/${name}_$r.json" \
      "${commands[@]}" >/dev/null
    commands=("${commands[@]:1}" "${commands[0]}")
  done
  python3 - "$out" "$name" "$rounds" "$own" "$peer" "$floor" <<'PY'
import json, statistics, sys
out, name, rounds, own, peer, floor = sys.argv[1], sys.argv[2], int(sys.argv[3]), *sys.argv[4:7]
ratios, own_t, peer_t, floor_t, floor_ratios = [], [], [], [], []
for r in range(1, rounds + 1):
    m = {x["command"]: x["median"] for x in json.load(open(f"{out}/{name}_{r}.json"))["results"]}
    ratios.append(m[own] / m[peer])
    own_t.append(m[own])
    peer_t.append(m[peer])
    if floor:
        floor_t.append(m[floor])
        floor_ratios.append(m[own] / m[floor])
summary = {"own_ms": statistics.median(own_t) * 1e3, "peer_ms": statistics.median(peer_t) * 1e3,
           "own_per_peer": statistics.median(ratios), "rounds": rounds}
if floor:
    summary["floor_ms"] = statistics.median(floor_t) * 1e3
    summary["own_per_floor"] = statistics.median(floor_ratios)
json.dump(summary, open(f"{out}/{name}.json", "w"))
print(f"{name}: {summary['own_ms']:.3f} ms against {summary['peer_ms']:.3f} ms, "
      f"own / peer = {summary['own_per_peer']:.3f} (median of {rounds} rotated rounds)")
if floor:
    print(f"{name}: the floor {summary['floor_ms']:.3f} ms, "
          f"own / floor = {summary['own_per_floor']:.3f}")
PY
}

compare whole_program "${WHOLE_PROGRAM_ROUNDS:-10}" 200 build/bench/program/coinfold \
  build/bench/bench/whole_peer build/bench/bench/minimal_write

lines=${LEDGER_LINES:-1000000}
ledger_in=build/bench/ledger/ledger_$lines.txt
if [[ ! -f $ledger_in || bench/ledger_input.py -nt $ledger_in ]]; then
  mkdir -p build/bench/ledger
  python3 bench/ledger_input.py "$ledger_in" "$lines"
fi
compare ledger "${LEDGER_ROUNDS:-6}" 5 "build/bench/bench/ledger_coinfold $ledger_in" \
  "build/bench/bench/ledger_plain $ledger_in"
