#!/usr/bin/env python3
"""Writes the inputs that scripts/bench.sh pastes into the window (bench/cli.py writes those
of dispcode-cli).

    make_inputs.py FOLDER

Pattern lines are the 18-character lines users paste ("Например, 01100000"), as UTF-8 text
without a final line break, so that the last line of the text is the last line of the list.
"""

import sys
from pathlib import Path

LABEL = "Например, "
SIZES = (1000, 10000, 100000, 1000000)


def pattern_line(k):
    return LABEL + format(k & 0xFF, "08b")


def main():
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    for n in SIZES:
        (folder / f"lines{n}.txt").write_text("\n".join(pattern_line(k) for k in range(n)))
    # A run of order lines, each holding every segment letter; the window adopts them all.
    orders = ["abcdefgp"[k:] + "abcdefgp"[:k] for k in range(8)]
    (folder / "orders100000.txt").write_text(
        "\n".join(LABEL + orders[k % 8] for k in range(100000)))
    # One line of 10 MB of flags.
    (folder / "line10mb.txt").write_text(("01101000" * (10_000_000 // 8)))


if __name__ == "__main__":
    main()
