#!/usr/bin/env python3
"""Times dispcode-cli on big files as a user runs it, beside cat of the same file (the floor
of reading and writing it) and bench/plain_cli.py doing the same job, with the peak memory of
each. Prints one JSON object a line.

    cli_bench.py DISPCODE_CLI INPUT_FOLDER [RUNS]

Output is read from a pipe and thrown away in the timed runs; the outputs of dispcode-cli and the Python script
are compared byte for byte on the first two megabytes of each input.
"""

import hashlib
import json
import statistics
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
NEW_ORDER = "Например, pgfedcba"


def run(argv, stdin_path, scratch):
    """Wall seconds and max RSS in kB of one run. The output is read from a pipe and thrown
    away: written to /dev/null, cat would copy nothing at all. GNU time reports the peak,
    which a child forked from this script would inherit from it until it execs."""
    report = scratch / "time.txt"
    with open(stdin_path, "rb") as stdin:
        start = time.perf_counter()
        process = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", str(report)] + argv,
                                   stdin=stdin, stdout=subprocess.PIPE)
        buffer = bytearray(1 << 20)
        while process.stdout.readinto(buffer):
            pass
        status = process.wait()
        seconds = time.perf_counter() - start
    if status != 0:
        sys.exit(f"cli_bench: {argv[0]} failed")
    return seconds, int(report.read_text().split()[-1])


def output_of(argv, stdin_path):
    with open(stdin_path, "rb") as stdin:
        return hashlib.sha256(subprocess.run(argv, stdin=stdin, stdout=subprocess.PIPE,
                                             check=True).stdout).hexdigest()


def lcd_table(cli, folder):
    """The 256 codes, read once from dispcode-cli: the Python script then does the per-line
    work of the job, not the building of the character table."""
    codes = list(range(256))
    texts, places = [], []
    for b in range(0x20, 256):
        try:
            texts.append(bytes([b]).decode("cp1251"))
            places.append(b)
        except UnicodeDecodeError:
            pass
    lines = subprocess.run([cli, "lcd", "--"] + texts, stdout=subprocess.PIPE, check=True,
                           text=True).stdout.splitlines()
    for b, line in zip(places, lines):
        codes[b] = int(line[3:7], 16)
    path = folder / "lcd_table.txt"
    path.write_text(" ".join(f"{c:02X}" for c in codes))
    return path


def main():
    cli, folder = sys.argv[1], Path(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    table = lcd_table(cli, folder)
    plain = [sys.executable, str(HERE / "plain_cli.py")]
    reorder_in, lcd_in = folder / "cli_reorder.txt", folder / "cli_lcd.txt"
    jobs = [
        ("reorder", reorder_in, [cli, "reorder", "--to", NEW_ORDER, "-"],
         plain + ["reorder", NEW_ORDER, "/dev/stdin"]),
        ("lcd utf-8", lcd_in, [cli, "lcd", "--encoding", "utf-8"],
         plain + ["lcd", "utf-8", str(table)]),
        ("lcd cp1251", lcd_in, [cli, "lcd", "--encoding", "cp1251"],
         plain + ["lcd", "cp1251", str(table)]),
    ]
    for name, path, tool, python in jobs:
        head = folder / f"head-{path.name}"
        with open(path, "rb") as f:
            data = f.read(2_000_000)
        head.write_bytes(data[: data.rfind(b"\n") + 1])
        same = output_of(tool, head) == output_of(python, head)
        size = path.stat().st_size
        result = {"job": name, "bytes": size, "same_output": same}
        for who, argv, n in [("cat", ["cat"], runs), ("cli", tool, runs), ("python", python, 1)]:
            times, peaks = zip(*(run(argv, path, folder) for _ in range(n)))
            result[who] = {"seconds": list(times), "peak_kb": list(peaks)}
        print(json.dumps(result), flush=True)


if __name__ == "__main__":
    main()
