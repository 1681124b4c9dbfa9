#!/usr/bin/env python3
"""The jobs of dispcode-cli written as one would write them in plain Python, the yardstick
for its speed on big files.

    plain_cli.py reorder NEW_ORDER FILE      order lines at the top set the current order
    plain_cli.py lcd ENCODING TABLE < FILE   TABLE: 256 codes, one per Windows-1251 byte

Output goes to standard output, with LF line ends, as dispcode-cli writes it.
"""

import sys


def is_order_line(line):
    return all(c in line for c in "abcdefg")


def reorder(new_order, path):
    out = sys.stdout.buffer
    order = None
    plan = None
    with open(path, "rb") as f:
        for raw in f:
            line = raw.rstrip(b"\r\n").decode("utf-8").encode("cp1251")
            if plan is None:
                if is_order_line(line.decode("cp1251")):
                    order = line
                    continue
                target = new_order.encode("cp1251")
                n = min(len(order), len(target))
                plan = []
                for j in range(n):
                    c = target[j]
                    plan.append(order.find(bytes([c])) if 0x61 <= c <= 0x7A else j)
            result = bytearray()
            for j, k in enumerate(plan):
                if j >= len(line):
                    break
                result.append(line[k] if 0 <= k < len(line) else 0x3F)
            out.write(result.decode("cp1251").encode("utf-8") + b"\n")


def lcd(encoding, table_path):
    codes = [int(x, 16) for x in open(table_path).read().split()]
    out = sys.stdout.buffer
    for raw in sys.stdin.buffer:
        text = raw.rstrip(b"\r\n").decode("utf-8")
        data = text.encode("cp1251")
        line = "dt " + ", ".join(f"0x{codes[b]:02X}" for b in data) + "; "
        out.write(line.encode("ascii") + text.encode(encoding) + b"\n")


def main():
    if sys.argv[1] == "reorder":
        reorder(sys.argv[2], sys.argv[3])
    else:
        lcd(sys.argv[2], sys.argv[3])


if __name__ == "__main__":
    main()
