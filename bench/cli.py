#!/usr/bin/env python3
"""Times each dispcode-cli job on a big input beside two floors of the same input: `cat`, which
only moves the bytes, and a tuned plain C++ program doing the same job (bench/plain_*.cpp).
Prints one JSON object a line for bench/report.py.

    bench/cli.py --cli DISPCODE_CLI --plain FOLDER --work FOLDER [--mb 100] [--runs 11]
                 [--baseline DISPCODE_CLI]

Every program reads the same file through its standard input and writes to /dev/null. The
file is read once before the runs, so that every run finds it in the page cache alike, and the
programs then take turns, the order turned round every round, so that a busy moment of the
machine hits all alike: medians of a few runs of `cat` moved by two times between a file just
written and one just copied. --baseline times an earlier dispcode-cli in the same turns. The
outputs of dispcode-cli, the plain program and the baseline are compared byte for byte.

The jobs: `lcd` writing MPASM `dt` lines and writing C initialisers, of short Russian and Latin
texts; `reorder` of labelled pattern lines under an order line; `remap` of an MPASM font table
and of a C font array, with and without --hex, and with --match retlw.
"""

import argparse
import hashlib
import json
import os
import tempfile
import subprocess
import time
from pathlib import Path

MB = 1024 * 1024
LABEL = "Например, "
NEW_ORDER = LABEL + "pgfedcba"
ORDERS = ["--from", "pgfedcba", "--to", "abcdefgp"]


def write_texts(path, size):
    """LCD texts of up to 16 characters, Cyrillic and ASCII mixed, UTF-8, LF."""
    texts = ["Привет, мир!", "Temp: 25 C", "Ёлка 2026", "Напряжение 12 В", "Hello, world"]
    block = ("".join(t + "\n" for t in texts) * 50).encode()
    with open(path, "wb") as f:
        f.write(block * (size // len(block) + 1))


def write_patterns(path, size):
    """An order line and then labelled pattern lines, as the window's lists hold them."""
    block = "".join(LABEL + format(k, "08b") + "\n" for k in range(256)).encode()
    with open(path, "wb") as f:
        f.write((LABEL + "abcdefgp\n").encode())
        f.write(block * (size // len(block) + 1))


def write_table(path, size):
    """A font table as MPASM sources hold it: retlw lines with comments, CR LF, a label and
    an addwf every 256 entries."""
    block = b"Table:\r\n\taddwf\tPCL, f\r\n" + b"".join(
        b"\tretlw\tb'%s'\t; %d\r\n" % (format(v, "08b").encode(), v) for v in range(256))
    with open(path, "wb") as f:
        f.write(block * (size // len(block) + 1))


def write_array(path, size):
    """A C font table as XC8 and Arduino sources hold it: one initialiser list of binary
    literals, each with its comment, LF."""
    block = b"".join(b"    0b%s, /* %d */\n" % (format(v, "08b").encode(), v) for v in range(256))
    with open(path, "wb") as f:
        f.write(b"const unsigned char font[] = {\n")
        f.write(block * (size // len(block) + 1))
        f.write(b"};\n")


def lcd_table(cli, path):
    """The display code of each Windows-1251 byte, read once from dispcode-cli, for the plain
    program: it is timed on the per-line work of the job, not on building the table, and the
    table itself is checked by the tests."""
    codes = list(range(256))
    texts, places = [], []
    for b in range(0x20, 256):
        try:
            texts.append(bytes([b]).decode("cp1251"))
            places.append(b)
        except UnicodeDecodeError:
            pass
    lines = subprocess.run([cli, "lcd", "--"] + texts, stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, check=True, text=True).stdout.splitlines()
    for b, line in zip(places, lines):
        codes[b] = int(line[3:7], 16)
    path.write_text(" ".join(f"{c:02X}" for c in codes))
    return path


def seconds(argv, path):
    """Wall seconds of one run."""
    with open(path, "rb") as stdin, open(os.devnull, "wb") as sink:
        start = time.perf_counter()
        status = subprocess.run(argv, stdin=stdin, stdout=sink,
                                stderr=subprocess.DEVNULL).returncode
        elapsed = time.perf_counter() - start
    if status != 0:
        raise SystemExit(f"cli.py: {' '.join(map(str, argv))} failed with {status}")
    return elapsed


def peak_kb(argv, path):
    """Peak resident memory, as GNU time reports it: a child of this process would count
    this process's own memory, which it holds until its exec."""
    with tempfile.NamedTemporaryFile("r") as report, open(path, "rb") as stdin, \
            open(os.devnull, "wb") as sink:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name, *argv], stdin=stdin,
                       stdout=sink, stderr=subprocess.DEVNULL, check=True)
        return int(report.read().split()[-1])


def digest(argv, path):
    with open(path, "rb") as stdin:
        process = subprocess.Popen(argv, stdin=stdin, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL)
        h = hashlib.sha256()
        while chunk := process.stdout.read(1 << 20):
            h.update(chunk)
        process.wait()
    return h.hexdigest()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--plain", required=True, help="the folder of plain_lcd and the others")
    parser.add_argument("--work", required=True)
    parser.add_argument("--mb", type=int, default=100)
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--baseline")
    args = parser.parse_args()
    work, plain = Path(args.work), Path(args.plain)
    work.mkdir(parents=True, exist_ok=True)
    size = args.mb * MB
    table = lcd_table(args.cli, work / "lcd_table.txt")

    inputs = {"texts": write_texts, "patterns": write_patterns, "table.asm": write_table,
              "array.c": write_array}
    # name, input, the command's arguments, the plain program's command line
    jobs = [
        ("lcd dt", "texts", ["lcd", "--max", "16"],
         [plain / "plain_lcd", table, "--format", "dt"]),
        ("lcd c", "texts", ["lcd", "--max", "16", "--format", "c"],
         [plain / "plain_lcd", table, "--format", "c"]),
        ("reorder", "patterns", ["reorder", "--to", NEW_ORDER],
         [plain / "plain_reorder", NEW_ORDER]),
        ("remap asm", "table.asm", ["remap", *ORDERS, "--lang", "asm"],
         [plain / "plain_remap", "asm", "pgfedcba", "abcdefgp"]),
        ("remap c", "array.c", ["remap", *ORDERS, "--lang", "c"],
         [plain / "plain_remap", "c", "pgfedcba", "abcdefgp"]),
        ("remap asm --hex", "table.asm", ["remap", *ORDERS, "--lang", "asm", "--hex"], None),
        ("remap asm --match retlw", "table.asm",
         ["remap", *ORDERS, "--lang", "asm", "--match", "retlw"], None),
    ]
    for name, source, command, reference in jobs:
        path = work / f"input-{source}"
        if not path.exists():
            inputs[source](path, size)
        programs = {"cat": ["cat"], "cli": [args.cli, *command]}
        if reference:
            programs["plain"] = [str(a) for a in reference]
        if args.baseline:
            programs["baseline"] = [args.baseline, *command]
        same = {}
        expected = digest(programs["cli"], path)
        for who in ("plain", "baseline"):
            if who in programs:
                same[who] = digest(programs[who], path) == expected
        seconds(["cat"], path)  # the file into the page cache, once for every program
        results = {who: {"seconds": [], "peak_kb": []} for who in programs}
        order = list(programs)
        for k in range(args.runs):
            for who in order[k % len(order):] + order[:k % len(order)]:
                results[who]["seconds"].append(seconds(programs[who], path))
        for who in ("cli", "plain"):
            if who in programs:
                results[who]["peak_kb"] = [peak_kb(programs[who], path) for _ in range(3)]
        record = {"job": name, "input": source, "bytes": path.stat().st_size, "same": same,
                  **results}
        print(json.dumps(record), flush=True)

    # Memory that stays the same whatever the input's size: remap on a table of 1 MB.
    small = work / "input-small.asm"
    write_table(small, 1 * MB)
    peaks = [peak_kb([args.cli, "remap", *ORDERS, "--lang", "asm"], small) for _ in range(3)]
    print(json.dumps({"job": "remap asm, 1 MB", "input": "small.asm",
                      "bytes": small.stat().st_size,
                      "cli": {"peak_kb": peaks, "seconds": []}}), flush=True)
    for path in work.glob("input-*"):
        path.unlink()
    print(json.dumps({"settings": {"runs": args.runs, "mb": args.mb}}), flush=True)


if __name__ == "__main__":
    main()
