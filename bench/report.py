#!/usr/bin/env python3
"""Turns the results that scripts/bench.sh collects into Markdown tables.

Every ratio is of two medians from the same run, so the tables hold on any machine; the
absolute figures are there to read, not to compare between machines. Each figure is the
median, with the lowest and highest run in brackets and the number of runs.

A run of the window whose CPU shows that it stopped before the program's work did is left out
of its row and counted there: one whose program kept working just after its end (more than a
tenth of a core in the short wait xdrive makes after it), or one that used less than half the
median CPU of its row, in a row whose median is a real amount of work (20 ms or more), so that
the input was lost or the work not waited for.
"""

import json
import statistics
import sys
from pathlib import Path

SIZES = (1000, 10000, 100000)
BIG = 1000000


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


def rejected_runs(record):
    """The indices of the runs of one xdrive record that stopped before the work did."""
    cpu, tail = record.get("cpu_ms"), record.get("tail_cpu_ms")
    if not cpu:
        return set()
    middle = median(cpu)
    out = set()
    for k, used in enumerate(cpu):
        if record.get("cpu_criterion", True) and tail[k] > 0.1 * record["tail_ms"]:
            out.add(k)
        if middle >= 20 and used < 0.5 * middle:
            out.add(k)
    return out


def done_ms(record):
    """Each kept run's time to the last change on the screen with the program answering
    again, and the count of runs left out."""
    out = rejected_runs(record)
    kept = [max(s, a) for k, (s, a) in enumerate(zip(record["screen_ms"], record["answer_ms"]))
            if k not in out]
    return kept, len(out)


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
    for case, label in actions:
        for n in SIZES:
            d, y = find("dispcode", case, n), find("yardstick", case, n)
            if d is None or y is None:
                continue
            (ds, dr), (ys, yr) = done_ms(d), done_ms(y)
            if not ds or not ys:
                continue
            rows.append((label if n == SIZES[0] else "", f"{n:,}", spread(ds, fmt_ms),
                         spread(ys, fmt_ms), f"{median(ds) / median(ys):.2f}",
                         spread(d["screen_ms"], fmt_ms), f"{len(ds)} / {len(ys)}",
                         f"{dr} / {yr}"))
    print("Window on X: time from the input to the end of the action, when the program's CPU "
          "has stopped, the screen has been quiet and the program answers again, counted to the "
          "later of its last change on the screen and its answer; dispcode beside the plain-Qt "
          "yardstick (the same texts at the start, the same font and font flags). Runs kept and "
          "runs left out (their CPU shows they stopped before the work did), dispcode / "
          "yardstick.")
    print()
    print(table(("Action", "Lines", "dispcode", "yardstick", "Ratio", "dispcode, last change "
                 "on the screen", "Runs", "Left out"), rows))
    print()

    targets = []
    failed = False
    missed = []
    checked = 0

    def target(measure, ours, theirs, ratio, runs, left_out, goal, ok):
        nonlocal failed, checked
        failed = failed or not ok
        checked += 1
        if not ok:
            missed.append(measure)
        targets.append((measure, ours, theirs, ratio, runs, left_out, goal,
                        "yes" if ok else "**no**"))

    def ratio_row(measure, ours, theirs, fmt, goal, left_out="", ratio_fmt="{:.2f}"):
        """A target on the ratio of two medians from this run."""
        r = median(ours) / median(theirs)
        target(measure, spread(ours, fmt), spread(theirs, fmt), ratio_fmt.format(r),
               f"{len(ours)} / {len(theirs)}", left_out, f"≤ {goal}", r <= goal)

    def info_row(measure, ours, theirs, fmt, left_out=""):
        r = median(ours) / median(theirs)
        targets.append((measure, spread(ours, fmt), spread(theirs, fmt), f"{r:.2f}",
                        f"{len(ours)} / {len(theirs)}", left_out, "", ""))

    def window_ratio(measure, a, b, goal):
        if a and b:
            (av, ar), (bv, br) = done_ms(a), done_ms(b)
            if av and bv:
                ratio_row(measure, av, bv, fmt_ms, goal, f"{ar} / {br}")

    for case, label in [("type", "A typed character at the top of `Memo1`"),
                        ("backspace", "Backspace at the top of `Memo1`"),
                        ("enter", "Enter at the start of `Memo1`"),
                        ("join", "Backspace joining the two top lines of `Memo1`"),
                        ("undo", "Ctrl+Z of a typed character in `Memo1`")]:
        window_ratio(f"{label}: 100,000 lines (left) against 1,000 (right)",
                     find("dispcode", case, 100000), find("dispcode", case, 1000), 1.5)

    for wm, where in (("openbox", "under openbox"), ("none", "without a window manager")):
        runs = [r for r in startup if r.get("wm", "openbox") == wm]
        if not runs:
            continue

        def programs(key):
            return {p: [r.get(key, 0) for r in runs if r["program"] == p]
                    for p in ("dispcode", "yardstick", "minimal")}

        # Starts made again because the probe came to watch the window too late.
        late = programs("late_starts")
        again = f"{sum(late['dispcode'])} / {sum(late['minimal'])} started again"
        for key, label, goal in [("paint_ms", "first full frame", 1.15),
                                 ("map_ms", "window mapped", 1.3)]:
            v = programs(key)
            ratio_row(f"Start-up to the {label}, {where}: dispcode against the one-label window",
                      v["dispcode"], v["minimal"], fmt_ms, goal, again)
        v = programs("first_damage_ms")
        info_row(f"Start-up to the first damage of any size, {where} (no target: a strip is "
                 "not a frame)", v["dispcode"], v["minimal"], fmt_ms)
        if wm == "openbox":
            v = programs("peak_kb")
            ratio_row("Peak memory at start-up: dispcode against the one-label window",
                      v["dispcode"], v["minimal"], fmt_mb, 1.15)

    d, y = find("dispcode", "paste_button1_peak", 100000), find("yardstick",
                                                                "paste_button1_peak", 100000)
    if d and y:
        ratio_row("Peak memory after pasting 100,000 lines and `Button1`: dispcode against "
                  "the yardstick", d["peak_kb"], y["peak_kb"], fmt_mb, 1.15)

    window_ratio("Paste of 100,000 order lines, all taken out (left), against a paste of "
                 "100,000 pattern lines (right), both dispcode", find("dispcode", "paste_orders"),
                 find("dispcode", "paste", 100000), 1.15)
    window_ratio("Paste of 1,000,000 lines: dispcode against the yardstick",
                 find("dispcode", "paste", BIG), find("yardstick", "paste", BIG), 1.1)
    window_ratio("`Button1` at 1,000,000 lines: dispcode against the yardstick",
                 find("dispcode", "paste_button1", BIG), find("yardstick", "paste_button1", BIG),
                 1.1)

    d, y = find("dispcode", "paste_10mb"), find("yardstick", "paste_10mb")
    if d and y:
        window_ratio("Paste of one 10 MB line into `Memo1`: dispcode against the yardstick "
                     "(the same font flags)", d, y, 1.15)
        q = find("yardstick-qt-font", "paste_10mb")
        if q:
            (dv, dr), (qv, qr) = done_ms(d), done_ms(q)
            info_row("The same paste against the yardstick with Qt's font defaults (shaping and "
                     "kerning on; no target: a different font setting)", dv, qv, fmt_ms,
                     f"{dr} / {qr}")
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
                   "", str(len(i["cpu_percent"])), "", "< 1 %", cpu < 1)

    for after, where in (("above", "on a line just above it"),
                         ("joined", "in it after Delete joined a short line to it")):
        i = find("dispcode", f"idle_Memo1_{after}")
        if i:
            cpu = median(i["cpu_percent"])
            target(f"CPU of the idle window with a 10 MB line in `Memo1` and the caret {where}, "
                   f"over {settings.get('idle_seconds', '?')} s (% of a core)",
                   spread(i["cpu_percent"], lambda c: f"{c:.1f} %"), "", "",
                   str(len(i["cpu_percent"])), "", "< 1 %", cpu < 1)

    cli = [r for r in load_jsonl(work / "cli.jsonl") if "job" in r]
    cli_rows = []
    jobs = {r["job"]: r for r in cli}

    def rate(record, who):
        return record["bytes"] / 1e6 / median(record[who]["seconds"])

    for r in cli:
        if not r["cli"]["seconds"]:
            continue
        mb = r["bytes"] / 1e6
        plain = "plain" in r
        secs = lambda v: fmt_ms(v * 1000)  # noqa: E731
        cli_rows.append((
            f"`{r['job']}`", f"{mb:.0f} MB", f"{spread(r['cli']['seconds'], secs)}, "
            f"{rate(r, 'cli'):.0f} MB/s", spread(r["cat"]["seconds"], secs),
            spread(r["plain"]["seconds"], secs) if plain else "",
            f"{median(r['cli']['seconds']) / median(r['cat']['seconds']):.1f}",
            f"{median(r['cli']['seconds']) / median(r['plain']['seconds']):.2f}" if plain else "",
            f"{median(r['baseline']['seconds']) / median(r['cli']['seconds']):.2f}"
            if "baseline" in r else "",
            fmt_mb(median(r["cli"]["peak_kb"])),
            ", ".join(("same as " if ok else "**differs from** ") + who
                      for who, ok in r.get("same", {}).items()),
            str(len(r["cli"]["seconds"]))))
    for job, label in (("lcd dt", "MPASM `dt` lines"), ("lcd c", "C initialisers")):
        r = jobs.get(job)
        if r:
            ratio_row(f"`dispcode-cli lcd`, {label}, against the plain C++ program",
                      r["cli"]["seconds"], r["plain"]["seconds"],
                      lambda v: fmt_ms(v * 1000), 1.0)
    for job, label in (("remap asm", "MPASM font table"), ("remap c", "C font array")):
        r = jobs.get(job)
        if r:
            speed = rate(r, "cli")
            target(f"`dispcode-cli remap`, {r['bytes'] / (1 << 20):.0f} MiB {label}",
                   f"{speed:.0f} MB/s", f"cat {rate(r, 'cat'):.0f} MB/s, plain C++ "
                   f"{rate(r, 'plain'):.0f} MB/s", "", str(len(r["cli"]["seconds"])), "",
                   "≥ 200 MB/s", speed >= 200)
    big, small = jobs.get("remap asm"), jobs.get("remap asm, 1 MB")
    if big and small:
        ratio_row(f"`remap` peak memory, {big['bytes'] / (1 << 20):.0f} MiB (left) against "
                  "1 MiB (right)", big["cli"]["peak_kb"], small["cli"]["peak_kb"], fmt_mb, 1.1)

    print("Targets. Each figure is the median of the runs, the lowest and highest in "
          "brackets; each ratio is of two medians of this one run. Runs: kept, left and right; "
          "left out: runs whose CPU shows they stopped before the work did.")
    print()
    print(table(("Measure", "dispcode", "Against", "Ratio", "Runs", "Left out", "Target",
                 "Met"), targets))
    print()
    if missed:
        print(f"Missed in this run: {len(missed)} of {checked} targets.")
        print()
        for m in missed:
            print(f"- {m}")
    else:
        print("Every target was met in this run.")
    print()

    if cli_rows:
        print("dispcode-cli on big inputs beside `cat` and the tuned plain C++ programs "
              "(bench/plain_*.cpp), on the same file read once before the runs and then in "
              "alternating runs, standard input from the file and standard output to /dev/null "
              "(bench/cli.py):")
        print()
        print(table(("Job", "Input", "dispcode-cli", "cat", "plain C++", "cli / cat",
                     "cli / plain", "baseline / cli", "Peak memory", "Output", "Runs"),
                    cli_rows))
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
