#!/usr/bin/env python3
"""Turns the results that scripts/bench.sh collects into Markdown tables.

Every ratio is of two medians from the same run, so the tables hold on any machine; the
absolute figures are there to read, not to compare between machines. Each figure is the
median, with the lowest and highest run in brackets and the number of runs.
"""

import json
import statistics
import sys
from pathlib import Path

SIZES = (1000, 10000, 100000)


def median(values):
    return statistics.median(values)


def fmt_ms(ms):
    if ms < 10:
        return f"{ms:.1f} ms"
    if ms < 10000:
        return f"{ms:.0f} ms"
    return f"{ms / 1000:.1f} s"


def spread(values, fmt):
    if len(values) == 1:
        return fmt(values[0])
    return f"{fmt(median(values))} ({fmt(min(values))}–{fmt(max(values))})"


def fmt_mb(kb):
    return f"{kb / 1024:.0f} MB" if kb >= 100 * 1024 else f"{kb / 1024:.1f} MB"


def load_jsonl(path):
    if not path.exists():
        return []
    return [json.loads(line) for line in path.read_text().splitlines() if line.strip()]


def load_benchmarks(path):
    """name -> real time in microseconds."""
    if not path.exists():
        return {}
    unit = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}
    times = {}
    for b in json.loads(path.read_text())["benchmarks"]:
        if b.get("run_type") == "aggregate" or b.get("error_occurred"):
            continue
        times[b["name"].replace("/real_time", "")] = b["real_time"] * unit[b["time_unit"]]
    return times


def fmt_us(us):
    if us < 1:
        return f"{us * 1000:.0f} ns"
    if us < 1000:
        return f"{us:.0f} µs"
    return fmt_ms(us / 1000)


def table(header, rows):
    out = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    out += ["| " + " | ".join(str(c) for c in r) + " |" for r in rows]
    return "\n".join(out)


def main():
    work = Path(sys.argv[1])
    settings = json.loads((work / "settings.json").read_text())
    window = load_jsonl(work / "window.jsonl")
    startup = load_jsonl(work / "startup.jsonl")

    def find(program, case, lines=None):
        for r in window:
            if r["program"] == program and r["case"] == case and (
                    lines is None or r["lines"] == lines):
                return r
        return None

    # The window on X, each action beside the yardstick.
    actions = [("paste", "Paste through the clipboard into empty `Memo1`"),
               ("button1", "`Button1`, until `Memo2` is painted"),
               ("click_last_line", "Click on the last line of `Memo1`"),
               ("toggle", "Segment toggle (`SegD`/`SegG`) on the last line"),
               ("type", "A character typed at the top of `Memo1`"),
               ("backspace", "Backspace at the top of `Memo1`"),
               ("enter", "Enter at the start of `Memo1`"),
               ("join", "Backspace joining the two top lines of `Memo1` again"),
               ("undo", "Ctrl+Z of a character typed at the top of `Memo1`")]
    rows = []
    screen = {}
    for case, label in actions:
        for n in SIZES:
            d, y = find("dispcode", case, n), find("yardstick", case, n)
            if d is None or y is None:
                continue
            ds, ys = d["screen_ms"], y["screen_ms"]
            screen[(case, n)] = median(ds)
            rows.append((label if n == SIZES[0] else "", f"{n:,}", spread(ds, fmt_ms),
                         spread(ys, fmt_ms), f"{median(ds) / median(ys):.2f}",
                         spread(d["answer_ms"], fmt_ms), spread(y["answer_ms"], fmt_ms),
                         len(ds)))
    print("Window on X: time from the input to the last change on the screen (screen) and to "
          "the program answering again (answer); dispcode beside the plain-Qt yardstick.")
    print()
    print(table(("Action", "Lines", "dispcode, screen", "yardstick, screen", "Ratio",
                 "dispcode, answer", "yardstick, answer", "Runs"), rows))
    print()

    targets = []
    failed = False

    def target(measure, ours, theirs, ratio, runs, goal, ok):
        nonlocal failed
        failed = failed or not ok
        targets.append((measure, ours, theirs, ratio, runs, goal, "yes" if ok else "**no**"))

    def ratio_row(measure, ours, theirs, fmt, goal, ratio_fmt="{:.2f}"):
        """A target on the ratio of two medians from this run."""
        r = median(ours) / median(theirs)
        target(measure, spread(ours, fmt), spread(theirs, fmt), ratio_fmt.format(r),
               str(len(ours)), f"≤ {goal}", r <= goal)

    for case, label in [("type", "A typed character at the top of `Memo1`"),
                        ("backspace", "Backspace at the top of `Memo1`"),
                        ("enter", "Enter at the start of `Memo1`"),
                        ("join", "Backspace joining the two top lines of `Memo1`"),
                        ("undo", "Ctrl+Z of a typed character in `Memo1`")]:
        big, small = find("dispcode", case, 100000), find("dispcode", case, 1000)
        if big and small:
            ratio_row(f"{label}, screen: 100,000 lines (left) against 1,000 (right)",
                      big["screen_ms"], small["screen_ms"], fmt_ms, 1.5)

    def programs(key):
        return {p: [r[key] for r in startup if r["program"] == p]
                for p in ("dispcode", "yardstick", "minimal")}

    if startup:
        for key, label, goal in [("paint_ms", "first painted frame", 1.25),
                                 ("map_ms", "window mapped", 1.4)]:
            v = programs(key)
            ratio_row(f"Start-up to the {label}: dispcode against the one-label window",
                      v["dispcode"], v["minimal"], fmt_ms, goal)
        v = programs("peak_kb")
        ratio_row("Peak memory at start-up: dispcode against the one-label window",
                  v["dispcode"], v["minimal"], fmt_mb, 1.15)

    d, y = find("dispcode", "paste_button1_peak", 100000), find("yardstick",
                                                                "paste_button1_peak", 100000)
    if d and y:
        ratio_row("Peak memory after pasting 100,000 lines and `Button1`: dispcode against "
                  "the yardstick", d["peak_kb"], y["peak_kb"], fmt_mb, 1.15)

    o, p = find("dispcode", "paste_orders", 100000), find("dispcode", "paste", 100000)
    if o and p:
        ratio_row("Paste of 100,000 order lines, all taken out (left), against a paste of "
                  "100,000 pattern lines (right), both dispcode, screen", o["screen_ms"],
                  p["screen_ms"], fmt_ms, 1.2)

    d, y = find("dispcode", "paste_10mb"), find("yardstick", "paste_10mb")
    if d and y:
        ratio_row("Paste of one 10 MB line into `Memo1`, screen: dispcode against the "
                  "yardstick", d["screen_ms"], y["screen_ms"], fmt_ms, 1.15)
        dm, ym = find("dispcode", "paste_10mb_peak"), find("yardstick", "paste_10mb_peak")
        ratio_row("The same paste, peak memory: dispcode against the yardstick",
                  dm["peak_kb"], ym["peak_kb"], fmt_mb, 1.15)
    for field in ("Edit1", "Edit2", "Memo1"):
        i = find("dispcode", f"idle_{field}")
        if i:
            y = find("yardstick", f"idle_{field}")
            cpu = median(i["cpu_percent"])
            target(f"CPU of the idle window with a 10 MB line in `{field}` and the caret in "
                   f"it, over {settings.get('idle_seconds', '?')} s (% of a core)",
                   spread(i["cpu_percent"], lambda c: f"{c:.1f} %"),
                   spread(y["cpu_percent"], lambda c: f"{c:.1f} %") if y else "",
                   "", str(len(i["cpu_percent"])), "< 1 %", cpu < 1)

    for after, where in (("above", "on a line just above it"),
                         ("joined", "in it after Delete joined a short line to it")):
        i = find("dispcode", f"idle_Memo1_{after}")
        if i:
            cpu = median(i["cpu_percent"])
            target(f"CPU of the idle window with a 10 MB line in `Memo1` and the caret {where}, "
                   f"over {settings.get('idle_seconds', '?')} s (% of a core)",
                   spread(i["cpu_percent"], lambda c: f"{c:.1f} %"), "", "",
                   str(len(i["cpu_percent"])), "< 1 %", cpu < 1)

    print("Targets. Each figure is the median of the runs, the lowest and highest in "
          "brackets; each ratio is of two medians of this one run.")
    print()
    print(table(("Measure", "dispcode", "Against", "Ratio", "Runs", "Target", "Met"),
                targets))
    print()

    cli = load_jsonl(work / "cli.jsonl")
    if cli:
        rows = []
        for r in cli:
            mb = r["bytes"] / 1e6

            def rate(who):
                return mb / median(r[who]["seconds"])

            rows.append((f"`{r['job']}`", f"{mb:.0f} MB",
                         f"{rate('cli'):.0f} MB/s ({len(r['cli']['seconds'])} runs)",
                         f"{rate('cat'):.0f} MB/s", f"{rate('python'):.1f} MB/s",
                         f"{rate('cat') / rate('cli'):.1f}", f"{rate('cli') / rate('python'):.1f}",
                         f"{fmt_mb(median(r['cli']['peak_kb']))} / "
                         f"{fmt_mb(median(r['python']['peak_kb']))}",
                         "yes" if r["same_output"] else "**no**"))
        print("dispcode-cli on big files, beside `cat` and the plain Python script "
              "`bench/plain_cli.py`:")
        print()
        print(table(("Job", "Input", "dispcode-cli", "cat", "Python", "cat / cli",
                     "cli / Python", "Peak memory cli / Python", "Same output"), rows))
        print()
    elif (work / "cli.md").exists():
        print((work / "cli.md").read_text())

    remap_file = work / "remap.json"
    if remap_file.exists():
        remap = json.loads(remap_file.read_text())
        megabytes = remap["bytes"] / 1e6
        mebibytes = remap["bytes"] / (1 << 20)
        speed = megabytes / remap["remap_seconds"]
        rows = []

        def remap_row(measure, result, ratio, goal, ok):
            nonlocal failed
            failed = failed or not ok
            rows.append((measure, result, ratio, goal, "yes" if ok else "**no**"))

        remap_row(f"`dispcode-cli remap`, {mebibytes:.0f} MiB MPASM table",
                  f"{fmt_us(remap['remap_seconds'] * 1e6)}, {speed:.0f} MB/s", "",
                  "≥ 200 MB/s", speed >= 200)
        cat_ratio = remap["remap_seconds"] / remap["cat_seconds"]
        rows.append(("`remap` beside `cat` of the same file",
                     f"remap {fmt_us(remap['remap_seconds'] * 1e6)}, "
                     f"cat {fmt_us(remap['cat_seconds'] * 1e6)}", f"{cat_ratio:.2f}", "", ""))
        if "remap_c_seconds" in remap:
            c_mebibytes = remap["bytes_c"] / (1 << 20)
            c_speed = remap["bytes_c"] / 1e6 / remap["remap_c_seconds"]
            remap_row(f"`dispcode-cli remap`, {c_mebibytes:.0f} MiB C array",
                      f"{fmt_us(remap['remap_c_seconds'] * 1e6)}, {c_speed:.0f} MB/s, "
                      f"cat {fmt_us(remap['cat_c_seconds'] * 1e6)}",
                      f"{remap['remap_c_seconds'] / remap['cat_c_seconds']:.2f}", "≥ 200 MB/s",
                      c_speed >= 200)
        peak_ratio = remap["peak_kb_100MB"] / remap["peak_kb_1MB"]
        remap_row("`remap` peak memory, 100 MiB / 1 MiB table",
                  f"{fmt_mb(remap['peak_kb_100MB'])} / {fmt_mb(remap['peak_kb_1MB'])}",
                  f"{peak_ratio:.2f}", "≤ 1.1", peak_ratio <= 1.1)
        for option, key in [("--hex", "remap_hex_seconds"),
                            ("--match retlw", "remap_match_seconds")]:
            rows.append((f"`remap {option}`, the same table",
                         f"{fmt_us(remap[key] * 1e6)}, {megabytes / remap[key]:.0f} MB/s", "",
                         "", ""))
        print("`dispcode-cli remap` on a font table, beside `cat` (bench/remap.py; medians of "
              "alternating runs):")
        print()
        print(table(("Measure", "Result", "Ratio", "Target", "Met"), rows))
        print()

    core = load_benchmarks(work / "core.json")
    offscreen = load_benchmarks(work / "window_offscreen.json")
    rows = []
    for name, label in [("BM_ReorderPatternLine", "`ReorderPatternLine`"),
                        ("BM_IsOrderLine", "`IsOrderLine` (1 MB: the letters at its end)"),
                        ("BM_ShowPatternOnSegments", "`ShowPatternOnSegments`"),
                        ("BM_ToggleSegmentBit", "`ToggleSegmentBit`"),
                        ("BM_BuildLcdTableLine", "`BuildLcdTableLine`")]:
        long_name = next((k for k in core if k.startswith(name + "_1MB")), None)
        if name in core and long_name:
            short = "16 characters" if "Lcd" in name else "18 characters"
            rows.append((f"{label}: {short} / 1 MB", f"{fmt_us(core[name])} / "
                         f"{fmt_us(core[long_name])}"))
    r = [core.get(f"BM_ReorderPatternList/{n}") for n in SIZES]
    if all(r):
        rows.append(("Core whole-list reordering of in-memory text (no user runs it so)",
                     ", ".join(f"{n // 1000}k: {fmt_us(v)}" for n, v in zip(SIZES, r))))
    for prefix, label in [("BM_Button1", "Offscreen `Button1`"),
                          ("BM_TypeAndBackspaceAtTop", "Offscreen character and Backspace"),
                          ("BM_ToggleLastLine", "Offscreen toggle"),
                          ("BM_ClickLastLine", "Offscreen click on the last line")]:
        v = [offscreen.get(f"{prefix}/{n}") for n in SIZES]
        if all(v):
            rows.append((label, ", ".join(f"{n // 1000}k: {fmt_us(t)}"
                                          for n, t in zip(SIZES, v))))
    if rows:
        print("Developer figures (no targets): the core libraries, and the window offscreen "
              "without an X server.")
        print()
        print(table(("Measure", "Result"), rows))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
