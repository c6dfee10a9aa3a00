#!/usr/bin/env python3
"""Writes the ledger workload's input: lines of "date text amount", the same file for a seed.

usage: ledger_input.py FILE [LINES] [SEED]

Each line is a date of 2026, an account name of 1000 ("acct0000" .. "acct0999", some far more
often than others) and an amount of -9999.99 .. 9999.99 with two places ("-12.50", "0.07").
"""
import random
import sys


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    path = sys.argv[1]
    lines = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 20261220)
    accounts = [f"acct{i:04d}" for i in range(1000)]
    # A few accounts take most of the lines, as in a real ledger.
    weights = [1.0 / (i + 1) for i in range(len(accounts))]
    chosen = rng.choices(accounts, weights, k=lines)
    out = []
    for name in chosen:
        month = rng.randint(1, 12)
        day = rng.randint(1, 28)
        cents = rng.randint(-999_999, 999_999)
        sign = "-" if cents < 0 else ""
        out.append(f"2026-{month:02d}-{day:02d} {name} {sign}{abs(cents) // 100}.{abs(cents) % 100:02d}\n")
    with open(path, "w") as f:
        f.writelines(out)


if __name__ == "__main__":
    main()
