#!/usr/bin/env python3
"""Turns the benchmark results that scripts/bench.sh collects into one Markdown table.

Every target is a ratio of two figures from the same run, so the table holds on any machine;
the absolute times are there to read, not to compare between machines.
"""

import json
import statistics
import sys
from pathlib import Path

SIZES = (1000, 10000, 100000)


def load_benchmarks(path):
    """name -> real time in microseconds, and name -> counters."""
    data = json.loads(Path(path).read_text())
    times, counters = {}, {}
    unit = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate" or b.get("error_occurred"):
            continue
        name = b["name"].replace("/real_time", "")
        times[name] = b["real_time"] * unit[b["time_unit"]]
        counters[name] = b
    return times, counters


def fmt(us):
    if us < 1:
        return f"{us * 1000:.0f} ns"
    if us < 1000:
        return f"{us:.0f} µs"
    if us < 1e6:
        return f"{us / 1000:.1f} ms" if us < 1e5 else f"{us / 1000:.0f} ms"
    return f"{us / 1e6:.1f} s"


def main():
    work = Path(sys.argv[1])
    core, core_counters = load_benchmarks(work / "core.json")
    window, _ = load_benchmarks(work / "window.json")
    python = json.loads((work / "python.json").read_text())
    runs = [json.loads(line) for line in (work / "startup.jsonl").read_text().splitlines()]
    remap = json.loads((work / "remap.json").read_text())

    rows = []
    failed = False

    def row(measure, result, ratio, target, ok):
        nonlocal failed
        failed = failed or not ok
        rows.append((measure, result, f"{ratio:.2f}" if ratio is not None else "", target,
                     "yes" if ok else "**no**"))

    def sizes(prefix):
        return [window[f"{prefix}/{n}"] for n in SIZES]

    def series(values):
        return ", ".join(f"{n // 1000}k: {fmt(v)}" for n, v in zip(SIZES, values))

    for measure, prefix in [("Keystroke at the top of `Memo1`", "BM_KeystrokeAtTop"),
                            ("Toggle (`SegD`) on the last line", "BM_ToggleLastLine"),
                            ("Click on the last line of `Memo1`", "BM_ClickLastLine")]:
        v = sizes(prefix)
        row(measure, series(v), v[2] / v[0], "100k / 1k ≤ 1.5", v[2] / v[0] <= 1.5)

    v = sizes("BM_Button1")
    row("`Button1`, the whole list into `Memo2`", series(v), v[2] / v[0], "100k / 1k ≤ 120",
        v[2] / v[0] <= 120)
    one = sizes("BM_Memo2FilledInOneStep")
    worst = max(b / o for b, o in zip(v, one))
    row("`Button1` against `Memo2` filled in one step", series(one) + " (one step)", worst,
        "≤ 2 at every size", worst <= 2)
    # Recorded, with no target of its own: see the README on why Backspace costs more.
    b = sizes("BM_BackspaceAtTop")
    rows.append(("Backspace at the top of `Memo1` (no target)", series(b), f"{b[2] / b[0]:.2f}",
                 "", ""))

    lines = python["lines"]
    cpp = core[f"BM_ReorderPatternList/{lines}"]
    same = int(core_counters[f"BM_ReorderPatternList/{lines}"]["fnv1a"]) == python["fnv1a"]
    speedup = python["seconds"] * 1e6 / cpp
    row(f"Core reordering of {lines:,} lines against `bench/reorder.py`",
        f"core {fmt(cpp)}, Python {fmt(python['seconds'] * 1e6)}"
        + ("" if same else " (outputs differ!)"), speedup, "≥ 20 times faster",
        speedup >= 20 and same)

    def startup(kind, key):
        return statistics.median(r[key] for r in runs if r["program"] == kind)

    app_ms, min_ms = startup("dispcode", "map_ms"), startup("minimal", "map_ms")
    row("Start-up to the window mapped (Xvfb)",
        f"dispcode {app_ms:.1f} ms, one-label window {min_ms:.1f} ms", app_ms / min_ms,
        "≤ 1.3", app_ms / min_ms <= 1.3)
    app_kb, min_kb = startup("dispcode", "peak_kb"), startup("minimal", "peak_kb")
    row("Peak memory (resident)",
        f"dispcode {app_kb / 1024:.1f} MB, one-label window {min_kb / 1024:.1f} MB",
        app_kb / min_kb, "≤ 1.15", app_kb / min_kb <= 1.15)

    megabytes = remap["bytes"] / 1e6
    mebibytes = remap["bytes"] / (1 << 20)
    speed = megabytes / remap["remap_seconds"]
    cat_ratio = remap["remap_seconds"] / remap["cat_seconds"]
    row(f"`dispcode-cli remap`, {mebibytes:.0f} MiB MPASM table",
        f"{fmt(remap['remap_seconds'] * 1e6)}, {speed:.0f} MB/s", None, "≥ 200 MB/s",
        speed >= 200)
    row("`remap` beside `cat` of the same file (goal)",
        f"remap {fmt(remap['remap_seconds'] * 1e6)}, cat {fmt(remap['cat_seconds'] * 1e6)}",
        cat_ratio, "≤ 4", cat_ratio <= 4)
    peak_ratio = remap["peak_kb_100MB"] / remap["peak_kb_1MB"]
    row("`remap` peak memory, 100 MiB / 1 MiB table",
        f"{remap['peak_kb_100MB'] / 1024:.1f} MB / {remap['peak_kb_1MB'] / 1024:.1f} MB",
        peak_ratio, "≤ 1.1", peak_ratio <= 1.1)
    for option, key in [("--hex", "remap_hex_seconds"), ("--match retlw", "remap_match_seconds")]:
        rows.append((f"`remap {option}`, the same table",
                     f"{fmt(remap[key] * 1e6)}, {megabytes / remap[key]:.0f} MB/s", "", "", ""))

    for name, label in [("BM_ReorderPatternLine", "`ReorderPatternLine`"),
                        ("BM_IsOrderLine", "`IsOrderLine`"),
                        ("BM_ShowPatternOnSegments", "`ShowPatternOnSegments`"),
                        ("BM_ToggleSegmentBit", "`ToggleSegmentBit`"),
                        ("BM_BuildLcdTableLine", "`BuildLcdTableLine`")]:
        long_name = next(k for k in core if k.startswith(name + "_1MB"))
        short = "16 characters" if "Lcd" in name else "18 characters"
        rows.append((f"{label}: {short} / 1 MB", f"{fmt(core[name])} / {fmt(core[long_name])}",
                     "", "", ""))
    r = [core[f"BM_ReorderPatternList/{n}"] for n in SIZES]
    rows.append(("Core whole-list reordering (in memory)", series(r), f"{r[2] / r[0]:.1f}", "",
                 ""))

    header = ("Measure", "Result", "Ratio", "Target", "Met")
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    for r in rows:
        print("| " + " | ".join(r) + " |")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
