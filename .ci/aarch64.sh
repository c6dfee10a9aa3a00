#!/usr/bin/env bash
# CI: cross-compiles for aarch64 with Debian's g++-aarch64-linux-gnu and runs the whole suite
# under qemu-aarch64, then checks that coinfold writes the same bytes as the native build.
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
command -v aarch64-linux-gnu-g++ > /dev/null || missing+=(g++-aarch64-linux-gnu)
command -v qemu-aarch64 > /dev/null || missing+=(qemu-user)
[ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake --workflow --preset aarch64

# The native build's program, for the comparison.
cmake --preset default > /dev/null
cmake --build --preset default --target coinfold
native=$(build/default/program/coinfold | od -An -tx1)
emulated=$(qemu-aarch64 -L /usr/aarch64-linux-gnu build/aarch64/program/coinfold | od -An -tx1)
if [ "$native" != "$emulated" ]; then
  echo "coinfold writes other bytes on aarch64" >&2
  exit 1
fi
echo "coinfold writes the same bytes on x86-64 and aarch64"
