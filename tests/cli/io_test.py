#!/usr/bin/env python3
"""dispcode-cli's reads and writes as the system sees them, under strace: every command goes
through the same descriptors, a read or write that a signal interrupts is made again, and
remap -i writes its new file through to the disk before it takes the old one's place.

    io_test.py --cli build/cli/dispcode-cli
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

from harness import WINE, clean_env, exit_status, read, report, write

TIMEOUT = 60
FONT = b"; font\r\n\tretlw b'00111111'\r\n\tretlw b'00000110'\r\n"
# remap --from pgfedcba --to abcdefgp reverses the bits.
FONT_REMAPPED = b"; font\r\n\tretlw b'11111100'\r\n\tretlw b'01100000'\r\n"
REMAP = ["remap", "--from", "pgfedcba", "--to", "abcdefgp"]
PATTERNS = "Например, abcdefgp\n" + "".join(
    f"Например, {k:08b}\n" for k in range(0, 256, 7))

SYSCALL = re.compile(r"^(?:\d+\s+)?(\w+)\((.*)\)\s+=\s+(-?\d+)")


def skip(name, reason):
    print(f"skip {name} ({reason})")
    sys.stdout.flush()


def traced_env():
    """The environment of a traced run. LeakSanitizer stops the program's threads through
    ptrace at exit, which strace holds already; the other suites look for leaks."""
    env = clean_env()
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    return env


def traced(cli, args, cwd, trace, extra=(), stdin=b""):
    """The run under strace: its result, and each system call of `trace` as (name, arguments,
    result)."""
    with tempfile.NamedTemporaryFile(dir=cwd, prefix="strace-", delete=False) as log:
        log_path = log.name
    try:
        done = subprocess.run(["strace", "-f", "-qq", "-e", f"trace={trace}", *extra,
                               "-o", log_path, cli, *args],
                              input=stdin, capture_output=True, cwd=cwd, env=traced_env(),
                              timeout=TIMEOUT)
        calls = []
        with open(log_path, encoding="utf-8", errors="replace") as f:
            for line in f:
                m = SYSCALL.match(line)
                if m:
                    calls.append((m.group(1), m.group(2), int(m.group(3))))
        return done, calls
    finally:
        os.remove(log_path)


def check_in_place_is_durable(cli, work):
    """The new file is written, synced and closed before it is renamed over the target, and the
    folder is synced after the rename, with and without a backup."""
    for name, extra in (("in_place_is_durable", []),
                        ("in_place_with_backup_is_durable", ["--backup", ".orig"])):
        target = os.path.join(work, "font.asm")
        write(target, FONT)
        done, calls = traced(cli, REMAP + ["-i", *extra, "font.asm"], work,
                             "openat,write,fsync,fdatasync,close,rename,renameat,renameat2")
        problems = []
        if done.returncode != 0:
            problems.append(f"status {done.returncode}, stderr {done.stderr!r}")
        if read(target) != FONT_REMAPPED:
            problems.append(f"the file holds {read(target)!r}")
        if extra and read(target + ".orig") != FONT:
            problems.append("the backup is not the old file")
        opened = [(k, c) for k, c in enumerate(calls)
                  if c[0] == "openat" and "/.dc" in c[1] and "O_CREAT" in c[1] and c[2] >= 0]
        renames = [k for k, c in enumerate(calls)
                   if c[0].startswith("rename") and c[1].rstrip().endswith('/font.asm"')]
        if not opened or len(renames) != 1:
            problems.append(f"no new file renamed over the target: {calls}")
        else:
            rename = renames[0]
            # The first temporary file is the new content; a backup may take another.
            start, (_, _, fd) = opened[0]
            between = calls[start + 1:rename]
            own = [c[0] for c in between if c[1].split(",")[0].strip() == str(fd)]
            if "write" not in own:
                problems.append("nothing written to the new file")
            elif "fsync" not in own[own.index("write"):] and \
                    "fdatasync" not in own[own.index("write"):]:
                problems.append(f"the new file is not synced before the rename: {own}")
            elif own[-1] != "close":
                problems.append(f"the new file is not closed before the rename: {own}")
            after = calls[rename + 1:]
            folders = [c[2] for c in after if c[0] == "openat" and "O_DIRECTORY" in c[1]]
            if not any(c[0] == "fsync" and folders and c[1].strip() == str(folders[0])
                       for c in after):
                problems.append("the folder is not synced after the rename")
        for leftover in os.listdir(work):
            if leftover.startswith(".dc"):
                problems.append(f"left behind: {leftover}")
        report(name, problems)
        for leftover in ("font.asm", "font.asm.orig"):
            if os.path.exists(os.path.join(work, leftover)):
                os.remove(os.path.join(work, leftover))


def first_input_read(cli, args, cwd, stdin, path):
    """How many reads the run makes before its first one of the input (standard input, or
    the file `path`): the loader's, which come the same way each time the program starts."""
    _, calls = traced(cli, args, cwd, "openat,read", stdin=stdin)
    fd = "0"
    reads = 0
    for name, arguments, result in calls:
        opened = name == "openat" and arguments.split(",")[1].strip().strip('"')
        if opened and path is not None and os.path.basename(opened) == path:
            fd = str(result)
        elif name == "read":
            if arguments.split(",")[0].strip() == fd and (path is None or fd != "0"):
                return reads
            reads += 1
    return None


def check_interrupted_calls(cli, work):
    """Every other read of the input and every other write of the output fails with EINTR, as
    when a signal comes in the middle of one: each command still gives what it gives without."""
    write(os.path.join(work, "font.asm"), FONT * 50)
    cases = [
        ("reorder", ["reorder", "--to", "pgfedcba"], PATTERNS.encode(), None),
        ("reorder_file", ["reorder", "--to", "pgfedcba", "patterns.txt"], b"", "patterns.txt"),
        ("lcd", ["lcd", "--format", "c"], "Привет, мир!\nTemp: 25 C\n".encode() * 40, None),
        ("remap", REMAP + ["--lang", "asm"], FONT * 50, None),
        ("remap_file", REMAP + ["font.asm"], b"", "font.asm"),
    ]
    write(os.path.join(work, "patterns.txt"), PATTERNS.encode())
    for name, args, stdin, path in cases:
        problems = []
        plain = subprocess.run([cli, *args], input=stdin, capture_output=True, cwd=work,
                               env=clean_env(), timeout=TIMEOUT)
        skipped = first_input_read(cli, args, work, stdin, path)
        if plain.returncode != 0 or not plain.stdout:
            problems.append(f"status {plain.returncode} without strace: {plain.stderr!r}")
        elif skipped is None:
            problems.append("no read of the input seen")
        else:
            done, calls = traced(cli, args, work, "read,write", extra=[
                "-e", f"inject=read:error=EINTR:when={skipped + 1}+2",
                "-e", "inject=write:error=EINTR:when=1+2"], stdin=stdin)
            for call in ("read", "write"):
                if not any(c[0] == call and c[2] == -1 for c in calls):
                    problems.append(f"no {call} was interrupted")
            if done.returncode != plain.returncode or done.stdout != plain.stdout:
                problems.append(f"status {done.returncode}, stdout {done.stdout[:200]!r}, "
                                f"stderr {done.stderr!r}")
        report(f"interrupted_{name}", problems)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    args = parser.parse_args()
    cli = os.path.abspath(args.cli)
    if WINE:
        skip("io", "strace cannot follow the Windows build's calls under Wine")
        return 0
    if shutil.which("strace") is None:
        skip("io", "strace is not installed (Debian package strace)")
        return 0
    probe = subprocess.run(["strace", "-qq", "-o", os.devnull, "true"], capture_output=True)
    if probe.returncode != 0:
        skip("io", f"strace cannot trace here: {probe.stderr.decode(errors='replace').strip()}")
        return 0
    with tempfile.TemporaryDirectory() as work:
        check_in_place_is_durable(cli, work)
        check_interrupted_calls(cli, work)
    return exit_status()


if __name__ == "__main__":
    sys.exit(main())
