#!/usr/bin/env python3
"""Turns the benchmark programs' JSON output into the README's tables and a scale plot.

usage: report.py RESULTS_DIR [SVG_FILE]

RESULTS_DIR holds image_bench.json, scan_bench.json, output_bench.json and
field_input_bench.json as written by --benchmark_out. Prints the ratio table (Markdown) and the
scale tables; writes the plot of the time per amount (written and read back) and per digit
against the size to SVG_FILE when given.
"""
import json
import math
import os
import sys


def load(results, name):
    path = os.path.join(results, name + ".json")
    with open(path) as f:
        return {b["name"]: b for b in json.load(f)["benchmarks"]}


# (program, benchmark, own counter, peer counter, ratio counter, what, peer text, target, limit)
# A ratio is the library's time over the peer's (median of per-round ratios); limit is the
# largest ratio the target allows.
PAIRS = [
    ("image_bench", "money_field", "image", "to_chars", "image_per_to_chars",
     "`set_image_decimal`, Fore 10, Aft 4, Exp 0, Scale 2, random amounts",
     "`std::to_chars` of the int32", "at most 1.0x", 1.0),
    ("image_bench", "money_field", "image", "fmt_compile", "image_per_fmt_compile",
     "the same", "`fmt::format_to(FMT_COMPILE(\"{}\"))` of the int32", "within 1.2x", 1.2),
    ("image_bench", "money_field", "image", "snprintf", "image_per_snprintf",
     "the same", "`snprintf(\"%15.4f\")` of the double", "at least 5x faster", 0.2),
    ("image_bench", "general_layout", "general", "to_chars", "general_per_to_chars",
     "two general layouts (Fore 3, Aft 1; Fore 2, Aft 3, Exp 2)", "`std::to_chars` of the int32",
     "", None),
    ("output_bench", "put_dec_file", "put_dec", "fprintf", "put_dec_per_fprintf",
     "`put_dec` and `new_line` to a stdio-buffered regular file", "`fprintf(f, \"%15.4f\\n\")`",
     "at least 8x faster", 0.125),
    ("output_bench", "put_dec_file", "put_dec", "fmt_print", "put_dec_per_fmt_print",
     "the same", "`fmt::print(f, \"{:15.4f}\\n\")`", "at least 4x faster", 0.25),
    ("output_bench", "put_dec_file", "put_dec", "fwrite", "put_dec_per_fwrite",
     "the same", "`fwrite_unlocked` of the ready 16-byte lines", "", None),
    ("scan_bench", "money_texts", "scan_decimal", "fast_float", "scan_decimal_per_fast_float",
     "`scan_decimal` at Scale 2 of texts like \"1234.56\"", "`fast_float::from_chars` (double)",
     "at most 1.0x", 1.0),
    ("scan_bench", "money_texts", "scan_decimal", "from_chars", "scan_decimal_per_from_chars",
     "the same", "`std::from_chars` (double)", "within 1.5x", 1.5),
    ("scan_bench", "money_texts", "scan_decimal", "strtold", "scan_decimal_per_strtold",
     "the same", "`strtold`", "at least 2x faster", 0.5),
    ("scan_bench", "money_texts", "scan_decimal", "extended_steps",
     "scan_decimal_per_extended_steps", "the same", "the extended steps of other literals", "",
     None),
    ("field_input_bench", "get_dec_interleaved/iterations:1", "get_dec", "getline_fast_float",
     "get_dec_per_getline_fast_float",
     "`get_dec` free format over a file of 10^6 amounts, one a line",
     "`getline` + `fast_float::from_chars` (double)", "at most 1.0x", 1.0),
    ("field_input_bench", "get_dec_interleaved/iterations:1", "get_dec", "getline_strtold",
     "get_dec_per_getline_strtold", "the same", "`getline` + `strtold`", "at least 2x faster",
     0.5),
    ("field_input_bench", "get_dec_interleaved/iterations:1", "get_dec", "fscanf",
     "get_dec_per_fscanf", "the same", "`fscanf(f, \"%Lf\")`", "at least 4x faster", 0.25),
]


def ratio_text(r):
    return f"{1 / r:.1f}x faster" if r < 0.95 else f"{r:.2f}x"


def pair_table(results):
    rows = ["| what | coinfold | peer | coinfold / peer | target | met |",
            "|---|---|---|---|---|---|"]
    cache = {}
    for prog, bench, own, peer, ratio, what, peer_text, target, limit in PAIRS:
        if prog not in cache:
            cache[prog] = load(results, prog)
        b = cache[prog][bench]
        r = b[ratio]
        met = "" if limit is None else ("yes" if r <= limit else "**no**")
        rows.append(f"| {what} | {b[own + '_ns']:.1f} ns | {peer_text}: {b[peer + '_ns']:.1f} ns "
                    f"| {r:.3f} ({ratio_text(r)}) | {target} | {met} |")
    whole = os.path.join(results, "whole_program.json")
    if os.path.exists(whole):
        with open(whole) as f:
            w = json.load(f)
        r = w["coinfold_per_minimal_write"]
        rows.append(f"| the whole `coinfold` process (hyperfine, alternating rounds) | "
                    f"{w['coinfold_ms']:.2f} ms | a minimal C program writing the same 32 bytes: "
                    f"{w['minimal_write_ms']:.2f} ms | {r:.3f} ({ratio_text(r)}) | within 1.3x | "
                    f"{'yes' if r <= 1.3 else '**no**'} |")
    return "\n".join(rows)


def series(results, prog, prefix, counter):
    out = []
    for name, b in load(results, prog).items():
        if name.startswith(prefix + "/"):
            out.append((int(name.split("/")[1]), b[counter]))
    return sorted(out)


def scale_table(results):
    w = series(results, "output_bench", "write_scale", "ns_per_amount")
    fw = dict(series(results, "output_bench", "fwrite_scale", "ns_per_amount"))
    r = series(results, "output_bench", "read_scale", "ns_per_amount")
    rd = dict(r)
    s = series(results, "scan_bench", "scan_length", "ns_per_char")
    rows = ["| amounts through a file | ns per amount written, `put_dec` + `new_line` "
            "| ns per line, `fwrite` of ready lines | ns per amount read back, `get_dec` |",
            "|---|---|---|---|"]
    rows += [f"| {n:,} | {v:.1f} | {fw.get(n, float('nan')):.1f} | "
             f"{rd.get(n, float('nan')):.1f} |" for n, v in w]
    rows += ["", "| characters in the scanned literal | ns per character |", "|---|---|"]
    rows += [f"| {n:,} | {v:.2f} |" for n, v in s]
    return "\n".join(rows), w, r, s


def svg_plot(w, r, s, path):
    width, height, pad = 900, 300, 50
    panels = [("write: ns per amount", w), ("read back: ns per amount", r),
              ("scan: ns per character", s)]
    pw = (width - (len(panels) + 1) * pad) / len(panels)
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
             f'font-family="sans-serif" font-size="11">',
             f'<rect width="{width}" height="{height}" fill="white"/>']
    for i, (title, data) in enumerate(panels):
        if not data:
            continue
        x0 = pad + i * (pw + pad)
        y0, ph = 30, height - 80
        xs = [math.log10(n) for n, _ in data]
        top = max(v for _, v in data) * 1.25
        lo, hi = min(xs), max(xs)

        def px(x):
            return x0 + (x - lo) / (hi - lo or 1) * pw

        def py(v):
            return y0 + ph - v / top * ph

        parts.append(f'<text x="{x0 + pw / 2}" y="18" text-anchor="middle">{title}</text>')
        parts.append(f'<line x1="{x0}" y1="{y0 + ph}" x2="{x0 + pw}" y2="{y0 + ph}" '
                     f'stroke="black"/>')
        parts.append(f'<line x1="{x0}" y1="{y0}" x2="{x0}" y2="{y0 + ph}" stroke="black"/>')
        for x in xs:
            parts.append(f'<text x="{px(x)}" y="{y0 + ph + 15}" text-anchor="middle">'
                         f'10^{x:.0f}</text>')
        for k in range(5):
            v = top * k / 4
            parts.append(f'<text x="{x0 - 5}" y="{py(v) + 4}" text-anchor="end">{v:.2g}</text>')
        pts = " ".join(f"{px(x):.1f},{py(v):.1f}" for x, (_, v) in zip(xs, data))
        parts.append(f'<polyline points="{pts}" fill="none" stroke="steelblue" stroke-width="2"/>')
        for x, (_, v) in zip(xs, data):
            parts.append(f'<circle cx="{px(x):.1f}" cy="{py(v):.1f}" r="3" fill="steelblue"/>')
    parts.append(f'<text x="{width / 2}" y="{height - 10}" text-anchor="middle">'
                 'size (amounts written or read, digits scanned); flat lines mean linear cost'
                 '</text>')
    parts.append("</svg>")
    with open(path, "w") as f:
        f.write("\n".join(parts) + "\n")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    results = sys.argv[1]
    print(pair_table(results))
    print()
    table, w, r, s = scale_table(results)
    print(table)
    if len(sys.argv) > 2:
        svg_plot(w, r, s, sys.argv[2])


if __name__ == "__main__":
    main()
