"""Runs math_cases and recomputes every line with Python's exact fractions:
each result must be the exactly rounded value, or the failure named where
the value does not fit the target's word ("overflow") or range ("range")."""
import subprocess
import sys
from fractions import Fraction


def rounded(x, mode):
    """x, a Fraction, to a whole number by mode."""
    n, d = x.numerator, x.denominator
    q, r = divmod(n, d)  # floor
    if r == 0:
        return q
    if mode == "floor":
        return q
    if mode == "ceil":
        return q + 1
    if mode == "toward_zero":
        return q if x > 0 else q + 1
    twice = 2 * r
    if twice < d:
        return q
    if twice > d:
        return q + 1
    if mode == "half_away_from_zero":
        return q + 1 if x > 0 else q
    if mode == "half_even":
        return q if q % 2 == 0 else q + 1
    raise ValueError(mode)


def fitted(x, mode, to_scale, first, last, bits):
    v = rounded(x * Fraction(10) ** to_scale, mode)
    if not -(2 ** (bits - 1)) <= v < 2 ** (bits - 1):
        return "overflow"
    if not first <= v <= last:
        return "range"
    return str(v)


def value(count, scale):
    return Fraction(int(count)) / Fraction(10) ** int(scale)


def expected(f):
    op = f[0]
    if op == "mul":
        mode, a, sa, r, sr, ts, first, last, bits = f[1:10]
        x = value(a, sa) * value(r, sr)
        return fitted(x, mode, int(ts), int(first), int(last), int(bits)), f[10]
    if op == "sum":
        mode, a, sa, r, sr, b, sb, s, ss, ts, first, last, bits = f[1:14]
        x = value(a, sa) * value(r, sr) + value(b, sb) * value(s, ss)
        return fitted(x, mode, int(ts), int(first), int(last), int(bits)), f[14]
    if op == "wide":
        mode, c, s, ts, first, last, bits = f[1:8]
        return fitted(value(c, s), mode, int(ts), int(first), int(last), int(bits)), f[8]
    if op == "ratio":
        mode, a, b, rs = f[1:5]
        if int(b) == 0:
            return "divide", f[5]
        m = 2 ** 63 - 1
        return fitted(Fraction(int(a), int(b)), mode, int(rs), -m, m, 64), f[5]
    if op == "split":
        rule, total, n = f[1], int(f[2]), int(f[3])
        ratios = [int(x) for x in f[4:4 + n]]
        got = " ".join(f[5 + n:])
        den = sum(ratios)
        if den == 0 or (rule == "largest_remainder" and den > 2 ** 63 - 1):
            return "range", got
        exact = [Fraction(total * r, den) for r in ratios]
        parts = [int(e) for e in exact]  # toward zero
        rest = total - sum(parts)
        unit = 1 if rest > 0 else -1
        if rule == "in_order":
            order = [i for i, r in enumerate(ratios) if r != 0]
        else:
            order = sorted(range(n), key=lambda i: -abs(exact[i] - parts[i]))
        for i in order:
            if rest == 0:
                break
            parts[i] += unit
            rest -= unit
        assert rest == 0
        if rule == "largest_remainder":
            assert all(abs(p - e) < 1 for p, e in zip(parts, exact))
        return " ".join(str(p) for p in parts), got
    raise ValueError(op)


def main():
    out = subprocess.run([sys.argv[1]] + sys.argv[2:], capture_output=True, text=True, check=True)
    lines = out.stdout.splitlines()
    bad = 0
    kinds = {}
    for line in lines:
        f = line.split()
        want, got = expected(f)
        kinds[f[0]] = kinds.get(f[0], 0) + 1
        if want != got:
            bad += 1
            if bad <= 20:
                print(f"{line}\n    expected {want}")
    outcomes = {}
    for line in lines:
        last = line.split()[-1]
        key = last if last in ("overflow", "range", "divide") else "exact"
        outcomes[key] = outcomes.get(key, 0) + 1
    print(f"{len(lines)} cases {kinds}, outcomes {outcomes}, {bad} wrong")
    sys.exit(1 if bad or not lines else 0)


main()
