#!/usr/bin/env python3
"""Writes grouping_table.h: random amounts and grouped format specifications with the text that
Python's format(Decimal, field) gives them, rounding half away from zero (ROUND_HALF_UP).

usage: make_grouping_table.py > tests/money/grouping_table.h

Python's decimal takes "," only; "_" groups the same way, so its rows are ","'s text with the
separator changed. Rows are made once with a fixed seed and checked in.
"""
import decimal
import random

SCALES = (1, 2, 4)


def field_of(rng, scale):
    fill = align = sign = zero = width = ""
    if rng.random() < 0.5:
        align = rng.choice("<>^")
        if rng.random() < 0.6:
            fill = rng.choice("*~0x")
    sign = rng.choice(["", "", "+", "-", " "])
    if not align and rng.random() < 0.4:
        zero = "0"
    if rng.random() < 0.8:
        width = str(rng.randint(1, 30))
    group = rng.choice(",_")
    precision = kind = ""
    r = rng.random()
    if r < 0.5:
        precision = "." + str(rng.randint(0, 6))
        kind = "f"
    elif r < 0.7:
        kind = "f"
    return fill + align + sign + zero + width + group + precision + kind


def count(rng):
    digits = rng.randint(1, 18)
    c = rng.randint(0, 10**digits - 1)
    return -c if rng.random() < 0.5 else c


def main():
    rng = random.Random(2026)
    context = decimal.Context(prec=100, rounding=decimal.ROUND_HALF_UP)
    print("// Made by make_grouping_table.py: amounts, grouped format specifications and")
    print("// Python's format(Decimal, field) of them (ROUND_HALF_UP). Do not edit.")
    print("#pragma once")
    print("")
    print("#include <cstdint>")
    print("")
    print("namespace coinfold::testing {")
    print("")
    print("struct grouping_row {")
    print("  int scale;")
    print("  std::int64_t count;")
    print("  const char* field;")
    print("  const char* want;")
    print("};")
    print("")
    print("inline constexpr grouping_row grouping_table[] = {")
    for _ in range(1500):
        scale = rng.choice(SCALES)
        c = count(rng)
        s = field_of(rng, scale)
        value = decimal.Decimal(c).scaleb(-scale)
        with decimal.localcontext(context):
            text = format(value, s.replace("_", ","))
        if "_" in s:
            # The fill is never a comma, so every comma is a separator.
            text = text.replace(",", "_")
        print(f'    {{{scale}, {c}, "{s}", "{text}"}},')
    print("};")
    print("")
    print("}  // namespace coinfold::testing")


if __name__ == "__main__":
    main()
