#!/usr/bin/env python3
"""Times `dispcode-cli remap` on a 100 MB MPASM font table and on a 100 MB C array beside `cat`
of the same file, and compares its peak memory on the MPASM table with its peak memory on a
1 MB one.

Every program reads the same file from the page cache and writes to /dev/null, in alternating
runs, so that a busy moment of the machine hits all alike; the median of each is kept.
remap is timed also with --hex and with --match retlw, which reads line by line.
Prints one JSON object for bench/report.py.

    bench/remap.py --cli build-bench/cli/dispcode-cli --work build-bench/results
"""

import argparse
import json
import os
import statistics
import subprocess
import tempfile
import time

MB = 1024 * 1024
ORDERS = ["--from", "pgfedcba", "--to", "abcdefgp"]


def write_table(path, size):
    """A font table as MPASM sources hold it: retlw lines with comments, CR LF, a label and
    an addwf every 256 entries."""
    block = b"Table:\r\n\taddwf\tPCL, f\r\n" + b"".join(
        b"\tretlw\tb'%s'\t; %d\r\n" % (format(v, "08b").encode(), v) for v in range(256))
    with open(path, "wb") as f:
        for _ in range(size // len(block) + 1):
            f.write(block)


def write_array(path, size):
    """A C font table as XC8 and Arduino sources hold it: one initialiser list of binary
    literals, each with its comment, LF."""
    block = b"".join(b"    0b%s, /* %d */\n" % (format(v, "08b").encode(), v) for v in range(256))
    with open(path, "wb") as f:
        f.write(b"const unsigned char font[] = {\n")
        for _ in range(size // len(block) + 1):
            f.write(block)
        f.write(b"};\n")


def seconds(command, path):
    with open(os.devnull, "wb") as sink:
        start = time.perf_counter()
        subprocess.run(command + [path], stdout=sink, check=True)
        return time.perf_counter() - start


def peak_kb(command, path):
    """Peak resident memory, as GNU time reports it: a child of this process would count
    this process's own memory, which it holds until its exec."""
    with tempfile.NamedTemporaryFile("r") as report, open(os.devnull, "wb") as sink:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name] + command + [path],
                       stdout=sink, check=True)
        return int(report.read().split()[-1])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args()

    big = os.path.join(args.work, "remap-100MB.asm")
    small = os.path.join(args.work, "remap-1MB.asm")
    array = os.path.join(args.work, "remap-100MB.c")
    write_table(big, 100 * MB)
    write_table(small, 1 * MB)
    write_array(array, 100 * MB)
    size = os.path.getsize(big)

    remap = [args.cli, "remap"] + ORDERS
    variants = {
        "remap": remap,
        "remap_hex": remap + ["--hex"],
        "remap_match": remap + ["--match", "retlw"],
    }
    times = {name: [] for name in ["cat", *variants, "cat_c", "remap_c"]}
    seconds(["cat"], big)  # into the page cache
    seconds(["cat"], array)
    for _ in range(args.runs):
        times["cat"].append(seconds(["cat"], big))
        for name, command in variants.items():
            times[name].append(seconds(command, big))
        times["cat_c"].append(seconds(["cat"], array))
        times["remap_c"].append(seconds(remap, array))
    peaks = [peak_kb(remap, big) for _ in range(3)]
    small_peaks = [peak_kb(remap, small) for _ in range(3)]

    result = {"bytes": size, "bytes_c": os.path.getsize(array)}
    for name, values in times.items():
        result[f"{name}_seconds"] = statistics.median(values)
    result["peak_kb_100MB"] = statistics.median(peaks)
    result["peak_kb_1MB"] = statistics.median(small_peaks)
    os.remove(big)
    os.remove(small)
    os.remove(array)
    print(json.dumps(result))


if __name__ == "__main__":
    main()
