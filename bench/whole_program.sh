#!/usr/bin/env bash
# Wall time of the whole coinfold process against a minimal C program that writes the same
# 32 bytes, in alternating rounds (each round one hyperfine run of both), reported as the
# median of the per-round ratios. Needs hyperfine (Debian package "hyperfine").
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset bench >/dev/null
cmake --build --preset bench --target coinfold minimal_write >/dev/null
cmp <(build/bench/program/coinfold) <(build/bench/bench/minimal_write)
out=build/bench/results
mkdir -p "$out"
rounds=${WHOLE_PROGRAM_ROUNDS:-10}
for r in $(seq 1 "$rounds"); do
  # Each round starts with the other program, so that neither always runs first.
  if ((r % 2)); then
    order=(build/bench/bench/minimal_write build/bench/program/coinfold)
  else
    order=(build/bench/program/coinfold build/bench/bench/minimal_write)
  fi
  hyperfine -N --style none --warmup 20 --runs 200 --export-json "$out/whole_program_$r.json" \
    "${order[@]}" >/dev/null
done
python3 - "$out" "$rounds" <<'PY'
import json, statistics, sys
out, rounds = sys.argv[1], int(sys.argv[2])
ratios, own, peer = [], [], []
for r in range(1, rounds + 1):
    m = {x["command"].split("/")[-1]: x["median"]
         for x in json.load(open(f"{out}/whole_program_{r}.json"))["results"]}
    ratios.append(m["coinfold"] / m["minimal_write"])
    own.append(m["coinfold"])
    peer.append(m["minimal_write"])
summary = {"coinfold_ms": statistics.median(own) * 1e3,
           "minimal_write_ms": statistics.median(peer) * 1e3,
           "coinfold_per_minimal_write": statistics.median(ratios)}
json.dump(summary, open(f"{out}/whole_program.json", "w"))
print(f"coinfold {summary['coinfold_ms']:.3f} ms, minimal_write {summary['minimal_write_ms']:.3f} ms, "
      f"coinfold / minimal_write = {summary['coinfold_per_minimal_write']:.3f} "
      f"(median of {rounds} alternating rounds)")
PY
