#!/usr/bin/env python3
"""The reordering of a whole pattern list, written as one would write it in plain Python.

It does the job that BM_ReorderPatternList in bench_core.cpp times: CR LF text in, every
counted line rewritten from "Например, abcdefgp" into "Например, pgfedcba", CR LF text out,
on the same generated list. Prints one JSON object: the median time of the job and the
FNV-1a of its output, which must equal the benchmark's.
"""

import argparse
import json
import statistics
import time

LABEL = "Например, ".encode("cp1251")


def pattern_text(count):
    return b"".join(LABEL + format(k & 0xFF, "08b").encode() + b"\r\n" for k in range(count))


def reorder_line(line, order, new_order):
    n = min(len(line), len(order), len(new_order))
    out = bytearray()
    for j in range(n):
        c = new_order[j]
        if 0x61 <= c <= 0x7A:
            pos = order.find(c)
            out.append(line[pos] if 0 <= pos < len(line) else ord("?"))
        else:
            out.append(line[j])
    return bytes(out)


def reorder_text(text, order, new_order):
    lines = text.split(b"\r\n")
    if lines[-1] == b"":
        lines.pop()  # the final empty line after the last break is not a line of the list
    return b"".join(reorder_line(line, order, new_order) + b"\r\n" for line in lines)


def fnv1a(data):
    h = 2166136261
    for b in data:
        h = ((h ^ b) * 16777619) & 0xFFFFFFFF
    return h


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--lines", type=int, default=100000)
    parser.add_argument("--repeat", type=int, default=5)
    args = parser.parse_args()

    text = pattern_text(args.lines)
    order, new_order = LABEL + b"abcdefgp", LABEL + b"pgfedcba"
    times = []
    for _ in range(args.repeat):
        start = time.perf_counter()
        out = reorder_text(text, order, new_order)
        times.append(time.perf_counter() - start)
    print(json.dumps({"lines": args.lines, "seconds": statistics.median(times),
                      "fnv1a": fnv1a(out)}))


if __name__ == "__main__":
    main()
