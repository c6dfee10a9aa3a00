"""Runs the invoice program on random invoices and recomputes every figure
with Python's decimal, rounding half to even at each named step: each line
the program writes must be the model's."""
import random
import subprocess
import sys
import tempfile
from decimal import ROUND_HALF_EVEN, Decimal, getcontext

getcontext().prec = 60
CENT = Decimal("0.01")


def q(x, unit=CENT):
    return x.quantize(unit, rounding=ROUND_HALF_EVEN)


def model(discount, tax, eur_usd, usd_jpy, lines):
    out = []
    sub = {"USD": Decimal(0), "EUR": Decimal(0)}
    for quantity, code, price in lines:
        line = price * quantity
        out.append(f"line {quantity} x {code} {price:.2f} = {code} {line:.2f}")
        sub[code] += line
    d = Decimal(discount) / 100
    t = Decimal(tax) / 100
    out.append(f"discount {d:.4f} tax {t:.5f}")
    totals = {}
    for code in ("USD", "EUR"):
        off = q(sub[code] * d)
        net = sub[code] - off
        levy = q(net * t)
        totals[code] = net + levy
        out += [f"subtotal {code} {sub[code]:.2f}", f"discount {code} {off:.2f}",
                f"net {code} {net:.2f}", f"tax {code} {levy:.2f}",
                f"total {code} {totals[code]:.2f}"]
    converted = q(totals["EUR"] * Decimal(eur_usd))
    grand = totals["USD"] + converted
    yen = q(grand * Decimal(usd_jpy), Decimal(1))
    out += [f"converted USD {converted:.2f}", f"grand total USD {grand:.2f}",
            f"grand total JPY {yen:.0f}"]
    cents = int(grand * 100)
    base, rest = divmod(abs(cents), 3)
    sign = 1 if cents >= 0 else -1
    for i in range(3):
        part = sign * (base + (1 if i < rest else 0))
        out.append(f"instalment USD {Decimal(part) / 100:.2f}")
    return out


def invoice(rng, case):
    discount = rng.choice(["0", "10", "12.5", "33.33", "5.55", str(rng.randint(0, 5000) / 100)])
    tax = rng.choice(["8.875", "5.5", "20", "0.125", f"{rng.randint(0, 30000) / 1000:.3f}"])
    eur_usd = rng.choice(["1.0842", "1.0005", f"{rng.randint(5000, 20000) / 10000:.4f}"])
    usd_jpy = rng.choice(["157.125", "149.005", f"{rng.randint(50000, 250000) / 1000:.3f}"])
    lines = []
    for _ in range(rng.randint(1, 8)):
        code = rng.choice(["USD", "EUR"])
        cents = rng.choice([rng.randint(1, 1000), rng.randint(1, 10 ** 7), 5, 1995, 3073])
        lines.append((rng.randint(1, 1000 if case % 2 else 12), code, Decimal(cents) / 100))
    for code in ("USD", "EUR"):
        lines.append((1, code, Decimal(rng.randint(1, 100000)) / 100))
    text = [f"discount {discount}", f"tax {tax}", f"rate EUR USD {eur_usd}",
            f"rate USD JPY {usd_jpy}"]
    text += [f"line {n} {c} {p}" for n, c, p in lines]
    return "\n".join(text) + "\n", model(discount, tax, eur_usd, usd_jpy, lines)


def main():
    program = sys.argv[1]
    rng = random.Random(2025)
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    # The invoice of the documentation first, then random ones.
    worked = ("discount 10\ntax 8.875\nrate EUR USD 1.0842\nrate USD JPY 157.125\n"
              "line 3 USD 19.95\nline 2 USD 30.73\nline 12 EUR 7.50\nline 1 EUR 0.75\n")
    bad = 0
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        path = f.name
    for case in range(count):
        if case == 0:
            text = worked
            want = model("10", "8.875", "1.0842", "157.125",
                         [(3, "USD", Decimal("19.95")), (2, "USD", Decimal("30.73")),
                          (12, "EUR", Decimal("7.50")), (1, "EUR", Decimal("0.75"))])
        else:
            text, want = invoice(rng, case)
        with open(path, "w") as f:
            f.write(text)
        got = subprocess.run([program, path], capture_output=True, text=True, check=True)
        lines = got.stdout.splitlines()
        if case == 0:
            print("\n".join(lines))
        # The lines come out in the program's order: the lines, then the totals.
        if sorted(lines) != sorted(want) or len(lines) != len(want):
            bad += 1
            if bad <= 3:
                print("invoice:\n" + text)
                for line in sorted(set(lines) ^ set(want)):
                    print(("  program " if line in lines else "  model   ") + line)
    print(f"{count} invoices, {bad} wrong")
    sys.exit(1 if bad else 0)


main()
