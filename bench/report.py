#!/usr/bin/env python3
"""Turns one run's benchmark results into the performance document and the scale plot.

usage: report.py RESULTS_DIR [MARKDOWN_FILE [SVG_FILE]]

RESULTS_DIR holds the benchmark programs' JSON as written by --benchmark_out (image_bench,
scan_bench, output_bench, input_bench, field_input_bench) and whole_program.json and
ledger.json from bench/whole_program.sh. Prints the document (Markdown): the table of every
path against its peers with its target, and the scale tables; writes it to MARKDOWN_FILE and
the plot of the time per amount (written and read back) and per character against the size to
SVG_FILE when given.
"""
import json
import math
import os
import sys


def load(results, name):
    path = os.path.join(results, name + ".json")
    with open(path) as f:
        return {b["name"]: b for b in json.load(f)["benchmarks"]}


# One row: (program, benchmark, own counter, peer counter, ratio counter, path, peer text,
# target, internal). The ratio counter is own time / peer time, the median of per-round ratios;
# the table shows its inverse, peer time / coinfold time, so that above 1 coinfold is faster.
# The target is the least that inverse may be; None for a row without one. Internal rows show
# a function that is not installed, beside the public paths.
MONEY = "at the money type's layout (Fore 7, Aft 2, Scale 2)"
ROWS = [
    ("image_bench", "money_public", "puts_dec", "to_chars", "puts_dec_per_to_chars",
     f"`puts_dec` into a 10-character field {MONEY}", "`std::to_chars` of the int32", 1.0, False),
    ("image_bench", "money_public", "puts_dec", "fmt_compile", "puts_dec_per_fmt_compile",
     "the same", "`fmt::format_to(FMT_COMPILE(\"{}\"))` of the int32", 0.9, False),
    ("image_bench", "money_public", "to_string", "to_chars", "to_string_per_to_chars",
     f"`to_string` of `dollars` {MONEY}", "`std::to_chars` of the int32", 1.0, False),
    ("image_bench", "money_public", "to_string", "fmt_compile", "to_string_per_fmt_compile",
     "the same", "`fmt::format_to(FMT_COMPILE(\"{}\"))` of the int32", 0.9, False),
    ("image_bench", "money_public", "formatter", "to_chars", "formatter_per_to_chars",
     f"the {{fmt}} formatter, `fmt::format_to(out, \"{{}}\", d)`, {MONEY}",
     "`std::to_chars` of the int32", 1.0, False),
    ("image_bench", "money_public", "formatter", "fmt_compile", "formatter_per_fmt_compile",
     "the same", "`fmt::format_to(FMT_COMPILE(\"{}\"))` of the int32", 0.9, False),
    ("image_bench", "money_public", "formatter_compiled", "fmt_compile",
     "formatter_compiled_per_fmt_compile",
     "the {fmt} formatter through `FMT_COMPILE(\"{}\")`, the same layout",
     "`fmt::format_to(FMT_COMPILE(\"{}\"))` of the int32", 0.9, False),
    ("image_bench", "money_public", "image_run_time", "to_chars", "image_run_time_per_to_chars",
     f"`set_image_decimal` {MONEY}, the layout known at run time",
     "`std::to_chars` of the int32", None, True),
    ("image_bench", "money_public", "image", "to_chars", "image_per_to_chars",
     f"`set_image_decimal` {MONEY}, the layout compiled in", "`std::to_chars` of the int32",
     None, True),
    ("image_bench", "money_field", "image", "to_chars", "image_per_to_chars",
     "`set_image_decimal`, Fore 10, Aft 4, Scale 2, the layout compiled in",
     "`std::to_chars` of the int32", None, True),
    ("image_bench", "money_field", "image", "snprintf", "image_per_snprintf",
     "the same", "`snprintf(\"%15.4f\")` of the double", None, True),
    ("output_bench", "money_text", "money_to_chars", "std_to_chars",
     "money_to_chars_per_std_to_chars", "`money::to_chars` of `dollars` (Scale 2, Aft 2)",
     "`std::to_chars` of the int32", 1.0, False),
    ("output_bench", "money_text", "money_to_string", "std_to_string",
     "money_to_string_per_std_to_string", f"`to_string` of `dollars` {MONEY}",
     "`std::to_string` of the int32", 1.0, False),
    ("output_bench", "money_text", "money_ostream", "int_ostream", "money_ostream_per_int_ostream",
     "`os << dollars` to a stream over a fixed buffer", "`os << int32`", 1.0, False),
    ("output_bench", "money_text_layouts", "cents64_to_chars", "int64_to_chars",
     "cents64_to_chars_per_int64_to_chars", "`money::to_chars` of `cents64` (64-bit, Scale 2)",
     "`std::to_chars` of the int64", None, False),
    ("output_bench", "money_text_layouts", "rounded_to_chars", "rounded_count_to_chars",
     "rounded_to_chars_per_rounded_count_to_chars",
     "`money::to_chars` at Scale 4 written with Aft 2 (two places rounded away)",
     "`std::to_chars` of the int32", None, False),
    ("output_bench", "money_text_layouts", "hundreds_to_chars", "hundreds_count_to_chars",
     "hundreds_to_chars_per_hundreds_count_to_chars",
     "`money::to_chars` at Scale -2 (a step of 100)", "`std::to_chars` of the int32", None,
     False),
    ("output_bench", "put_dec_file", "put_dec", "fprintf", "put_dec_per_fprintf",
     "`put_dec` + `new_line`, Fore 10, Aft 4, Scale 2, to a stdio-buffered file",
     "`fprintf(f, \"%15.4f\\n\")`", 8.0, False),
    ("output_bench", "put_dec_file", "put_dec", "fmt_print", "put_dec_per_fmt_print",
     "the same", "`fmt::print(f, \"{:15.4f}\\n\")`", 4.0, False),
    ("output_bench", "put_dec_file", "put_dec", "fwrite", "put_dec_per_fwrite",
     "the same", "`fwrite_unlocked` of the ready 16-byte lines (the floor)", 1 / 1.5, False),
    ("output_bench", "put_dec_new_file", "put_dec", "fprintf", "put_dec_per_fprintf",
     "the same into a file created anew each pass", "`fprintf`", 8.0, False),
    ("output_bench", "put_dec_new_file", "put_dec", "fmt_print", "put_dec_per_fmt_print",
     "the same", "`fmt::print`", 4.0, False),
    ("output_bench", "fmt_format", "amount", "int", "amount_per_int",
     "`fmt::format(\"{}\", amount)` of an amount in hundredths",
     "`fmt::format(\"{}\", int32)` of its count", 1.0, False),
    ("output_bench", "fmt_format_field", "amount", "int", "amount_per_int",
     "`fmt::format(\"{:15.4}\", amount)`, the same amounts",
     "`fmt::format(\"{:15}\", int32)`", 1.0, False),
    ("output_bench", "fmt_compiled", "amount", "int", "amount_per_int",
     "`fmt::format(FMT_COMPILE(\"{}\"), amount)`, the same amounts",
     "`fmt::format(FMT_COMPILE(\"{}\"), int32)`", 1.0, False),
    ("output_bench", "fmt_compiled_field", "amount", "int", "amount_per_int",
     "`fmt::format(FMT_COMPILE(\"{:15.4}\"), amount)`, the same amounts",
     "`fmt::format(FMT_COMPILE(\"{:15}\"), int32)`", 1.0, False),
    ("field_input_bench", "get_dec_interleaved/iterations:1", "get_dec", "fscanf",
     "get_dec_per_fscanf", "`get_dec` free format over a file of 10^6 amounts, one a line",
     "`fscanf(f, \"%Lf\")`", 8.0, False),
    ("field_input_bench", "get_dec_interleaved/iterations:1", "get_dec", "getline_fast_float",
     "get_dec_per_getline_fast_float", "the same",
     "`getline` + `fast_float::from_chars` (double)", 1.5, False),
    ("scan_bench", "money_texts", "gets_dec", "fast_float", "gets_dec_per_fast_float",
     "`gets_dec` at Scale 2 of texts like \"1234.56\"", "`fast_float::from_chars` (double)",
     1.3, False),
    ("scan_bench", "money_texts", "money_from_chars", "fast_float",
     "money_from_chars_per_fast_float", "the strict money `from_chars` of `dollars`, the same texts",
     "`fast_float::from_chars` (double)", 1.5, False),
    ("scan_bench", "money_texts", "scan_decimal", "fast_float", "scan_decimal_per_fast_float",
     "`scan_decimal`, the same texts", "`fast_float::from_chars` (double)", None, True),
    ("input_bench", "get_line", "get_line_span", "getline", "get_line_span_per_getline",
     "`get_line` into a span, lines of 80 characters", "`getline(3)`", 1.2, False),
    ("input_bench", "get_line_varied", "get_line_span", "getline", "get_line_span_per_getline",
     "`get_line` into a span, lines of 1 .. 160 characters", "`getline(3)`", 1.2, False),
    ("input_bench", "get_line", "get_line_kept", "getline", "get_line_kept_per_getline",
     "`get_line` into a `std::string` the caller keeps, lines of 80 characters", "`getline(3)`",
     1.0, False),
    ("input_bench", "get_line_varied", "get_line_kept", "getline", "get_line_kept_per_getline",
     "`get_line` into a `std::string` the caller keeps, lines of 1 .. 160 characters",
     "`getline(3)`", 1.0, False),
    ("input_bench", "get_line", "get_line", "getline", "get_line_per_getline",
     "`get_line` returning a new `std::string` a line", "`getline(3)`", None, False),
    ("input_bench", "get_characters", "get", "getc_counted_floor", "get_per_getc_counted_floor",
     "`get` of a character, against its floor", "a `getc_unlocked` loop that keeps page, line "
     "and column as `get` must", 0.9, False),
    ("input_bench", "get_characters", "get", "getc_unlocked", "get_per_getc_unlocked",
     "`get` of a character", "`getc_unlocked`", 0.67, False),
    ("postgres_bench", "BM_postgres_amounts/iterations:6", "binary", "text", "binary_per_text",
     "100 000 amounts into numeric(12,2) and back through binary NUMERIC parameters and results, "
     "on the benchmark's own server", "text parameters cast to numeric, text results", 1.0,
     False),
    ("postgres_bench", "BM_postgres_amounts/iterations:6", "binary", "float8", "binary_per_float8",
     "the same", "a float8 column through the double's text", None, False),
    ("math_bench", "multiply", "multiply", "by_hand", "multiply_per_by_hand",
     "`multiply<dollars>(amount, rate<5>, half_even)`: exact, rounded once, range-checked",
     "the same by hand on `__int128` counts", 1 / 1.1, False),
    ("math_bench", "multiply", "multiply", "long_double", "multiply_per_long_double",
     "the same", "`long double` with `llrint` (exact on these inputs; on cents64 amounts to "
     "10^15 inexact on the share `long_double_wrong_large` of 4096)",
     None, False),
]

# The whole programs: (result file, what, peer text, target).
PROGRAMS = [
    ("whole_program", "the whole `coinfold` process (hyperfine, alternating rounds)",
     "a C program making the same 100 000 checked additions and two `printf` lines", 1 / 1.1),
    ("ledger", "a ledger: 10^6 lines of date, text and amount summed per text, report written "
     "(coinfold)", "the same in plain C++ (`std::getline`, `std::from_chars`, {fmt})", 1.0),
]


def times_text(x):
    return f"{x:.2f} ×"


def met_text(speed, target):
    if target is None:
        return ""
    return "yes" if speed >= target else "**no**"


def target_text(target):
    return "" if target is None else f"≥ {target:.2f} ×"


def pair_table(results):
    rows = ["| path a user calls | coinfold | peer | peer time ÷ coinfold time | target | met |",
            "|---|---|---|---|---|---|"]
    cache = {}
    for prog, bench, own, peer, ratio, what, peer_text, target, internal in ROWS:
        if prog not in cache:
            cache[prog] = load(results, prog)
        b = cache[prog][bench]
        # The runner names each pair in the order the contenders were given;
        # own_per_peer is the time ratio, and peer_per_own its inverse.
        if ratio in b:
            speed = 1 / b[ratio]
        else:
            speed = b[f"{peer}_per_{own}"]
        label = f"{what} (internal, not installed)" if internal else what
        rows.append(f"| {label} | {b[own + '_ns']:.1f} ns | {peer_text}: {b[peer + '_ns']:.1f} ns "
                    f"| {times_text(speed)} | {target_text(target)} | {met_text(speed, target)} |")
    grid = load(results, "output_bench")["put_dec_grid/iterations:1"]
    for peer, peer_text, target in (("fprintf", "`fprintf`", 8.0),
                                    ("fmt_print", "`fmt::print`", 4.0)):
        w = f"worst_{peer}"
        cell = (f"Fore {grid[w + '_fore']:.0f}, Aft {grid[w + '_aft']:.0f}, "
                f"Exp {grid[w + '_exp']:.0f}, Scale {grid[w + '_scale']:.0f}")
        worst = 1 / grid[f"put_dec_per_{peer}_worst"]
        median = 1 / grid[f"put_dec_per_{peer}_median"]
        rows.append(f"| `put_dec` + `new_line` over the grid of {grid['cells']:.0f} layouts "
                    f"(Fore 1..20, Aft 0..6, Exp 0 and 2, Scale 0..4): worst cell {cell} | | "
                    f"{peer_text} | worst {times_text(worst)}, median {times_text(median)} | "
                    f"{target_text(target)} in every cell | {met_text(worst, target)} |")
    for name, what, peer_text, target in PROGRAMS:
        path = os.path.join(results, name + ".json")
        if not os.path.exists(path):
            continue
        with open(path) as f:
            w = json.load(f)
        speed = 1 / w["own_per_peer"]
        rows.append(f"| {what} | {w['own_ms']:.2f} ms | {peer_text}: {w['peer_ms']:.2f} ms | "
                    f"{times_text(speed)} | {target_text(target)} | {met_text(speed, target)} |")
        if "floor_ms" in w:
            rows.append(f"| the same, against its floor | {w['own_ms']:.2f} ms | "
                        f"a C process that only writes the same bytes with one `write`: "
                        f"{w['floor_ms']:.2f} ms | {times_text(1 / w['own_per_floor'])} | | |")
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


def context_text(results):
    with open(os.path.join(results, "image_bench.json")) as f:
        c = json.load(f)["context"]
    return (f"{c.get('num_cpus', '?')} CPUs at {c.get('mhz_per_cpu', '?')} MHz, "
            f"load average {', '.join(f'{x:.1f}' for x in c.get('load_avg', []))}, "
            f"{c.get('date', '')}")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    results = sys.argv[1]
    table, w, r, s = scale_table(results)
    text = "\n".join([
        "# Performance",
        "",
        "Generated by `bench/run_all.sh` (through `bench/report.py`) from one run; do not edit "
        "by hand. Every row runs coinfold and its peers in one process (or, for whole programs, "
        "in alternating hyperfine rounds) over the same inputs, round by round in a rotated "
        "order, checks that all give the same bytes or values, counts the allocations of the "
        "measured loop, and shows the median of the per-round ratios. Above 1 × coinfold is "
        "the faster.",
        "",
        f"Machine: {context_text(results)}.",
        "",
        pair_table(results),
        "",
        "## Scale",
        "",
        table,
        "",
        "![time per amount and per character against the size](../bench/figures/scale.svg)",
        "",
    ])
    print(text)
    if len(sys.argv) > 2:
        with open(sys.argv[2], "w") as f:
            f.write(text)
    if len(sys.argv) > 3:
        svg_plot(w, r, s, sys.argv[3])


if __name__ == "__main__":
    main()
