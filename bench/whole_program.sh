#!/usr/bin/env bash
# Wall time of the whole coinfold process against a minimal C program that
# writes the same 32 bytes. Needs hyperfine (Debian package "hyperfine").
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset bench >/dev/null
cmake --build --preset bench --target coinfold minimal_write >/dev/null
cmp <(build/bench/money/coinfold) <(build/bench/bench/minimal_write)
hyperfine -N --warmup 200 --runs 2000 --export-json build/bench/whole_program.json \
  build/bench/bench/minimal_write build/bench/money/coinfold
python3 - <<'PY'
import json
r = {x["command"].split("/")[-1]: x["mean"] for x in json.load(open("build/bench/whole_program.json"))["results"]}
print(f"coinfold / minimal_write = {r['coinfold'] / r['minimal_write']:.3f}")
PY
