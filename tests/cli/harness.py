"""What the command-line test scripts share: how the program under test is started (directly,
or under Wine for the Windows build) and the shape of one case of a table."""

import os
import pty
import re
import select
import subprocess
import sys
import tempfile
import time
import tty
from dataclasses import dataclass, field

WINE = os.environ.get("DISPCODE_CLI_WINE") or None

# Enter and the end of input as typed at a terminal, or at a Windows console under Wine.
ENTER_KEY = b"\r" if WINE else b"\n"
END_OF_INPUT_KEYS = b"\x1a\r" if WINE else b"\x04"


def program(cli):
    """The command line that starts the program under test."""
    return [WINE, cli] if WINE else [cli]


def captured(command, **kwargs):
    """subprocess.run with both output streams captured. Under Wine, now and then a run ends
    with status 1 before the program has printed anything, once in some thousands of runs; such
    a run is made once more, and said so. A program that really ends that way does so again."""
    done = subprocess.run(command, capture_output=True, **kwargs)
    if WINE and done.returncode == 1 and not done.stdout and not done.stderr:
        print(f"note: Wine ended {command[1:]} with status 1 and no output; ran it again",
              file=sys.stderr)
        done = subprocess.run(command, capture_output=True, **kwargs)
    return done


_failures = 0


def report(name, problems):
    """One line for a check: "ok", or "FAIL" with each problem under it."""
    global _failures
    if problems:
        _failures += 1
        print(f"FAIL {name}")
        for p in problems:
            print(f"    {p}")
    else:
        print(f"ok   {name}")
    sys.stdout.flush()


def exit_status():
    """1 once any check reported a problem, else 0."""
    return 1 if _failures else 0


def read_until(fd, wanted, seconds):
    """What `fd` gives until it holds `wanted`, ends, or `seconds` pass."""
    data = b""
    deadline = time.monotonic() + seconds
    while wanted not in data and time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            break
        try:
            chunk = os.read(fd, 4096)
        except OSError:
            break
        if not chunk:
            break
        data += chunk
    return data


def typed_at_a_terminal(command, line, expected):
    """The problems of `command` with standard input and output on a terminal, as a user
    types `line` at it: `expected` must show while it still waits for more, and one
    end-of-input must end it with status 0."""
    problems = []
    master, slave = pty.openpty()
    if WINE:
        tty.setraw(slave)  # the keys as typed, as a Windows console gets them
    proc = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=subprocess.PIPE,
                            env=clean_env())
    os.close(slave)
    try:
        os.write(master, line.replace(b"\n", ENTER_KEY))
        seen = read_until(master, expected, 10)
        if expected not in seen:
            problems.append(f"no result before the end of input: {seen!r}")
        if proc.poll() is not None:
            problems.append("ended before the end of input")
        os.write(master, END_OF_INPUT_KEYS)
        try:
            proc.wait(timeout=10)
            if proc.returncode != 0:
                problems.append(f"exit status {proc.returncode}")
        except subprocess.TimeoutExpired:
            problems.append("still waiting after one end of input")
            proc.kill()
            proc.wait()
    finally:
        os.close(master)
        proc.stderr.close()
    return problems


def write(path, data, mode=None):
    """A file with `data`, and `mode` when given."""
    with open(path, "wb") as f:
        f.write(data)
    if mode is not None:
        os.chmod(path, mode)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def clean_env():
    """The environment of every run: messages in the C locale, no colour switched off or on."""
    env = dict(os.environ)
    env.pop("NO_COLOR", None)
    env["LC_ALL"] = "C"
    return env


@dataclass
class Case:
    name: str
    args: list
    stdin: bytes = b""
    stdout: bytes = b""
    stderr: list = field(default_factory=list)  # fragments, each must occur (warnings at 0)
    status: int = 0
    # How many warnings standard error must hold, when it matters.
    warnings: int = None
    # Files written into the working directory before the run: name -> bytes.
    files: dict = field(default_factory=dict)


# A line of standard error: a message about a place in a file, the program's own, or the
# pointer to --help.
MESSAGE_LINE = re.compile(r"[^\s:][^:\n]*:[1-9][0-9]*:[1-9][0-9]*: \S|dispcode-cli: \S"
                          r"|Run 'dispcode-cli( [a-z]+)? --help' for more information\.$")
# What would act on the terminal rather than show: C0 controls but the line end, DEL, and the
# C1 controls (U+009B starts an escape sequence on some terminals).
TERMINAL_CONTROL = re.compile("[\x00-\x09\x0b-\x1f\x7f-\x9f]")


def stderr_problems(stderr, fragments):
    """What is wrong with a run's standard error: a fragment it lacks (one starting with "^"
    must start a line; one starting with "!" must not occur), a line in no message form, a
    character that would act on the terminal."""
    problems = []
    lines = stderr.splitlines()
    for fragment in fragments:
        if fragment.startswith("^"):
            if not any(line.startswith(fragment[1:]) for line in lines):
                problems.append(f"no line of stderr starts with {fragment[1:]!r}: {stderr!r}")
        elif fragment.startswith("!"):
            if fragment[1:] in stderr:
                problems.append(f"stderr holds {fragment[1:]!r}: {stderr!r}")
        elif fragment not in stderr:
            problems.append(f"stderr lacks {fragment!r}: {stderr!r}")
    for line in lines:
        if not MESSAGE_LINE.match(line):
            problems.append(f"stderr line in no message form: {line!r}")
    if TERMINAL_CONTROL.search(stderr):
        problems.append(f"stderr holds a control character: {stderr!r}")
    return problems


def run_case(cli, case, command=()):
    """`case` run in a folder of its own that holds its files: status, stdout, stderr."""
    with tempfile.TemporaryDirectory() as work:
        for name, data in case.files.items():
            write(os.path.join(work, name), data)
        done = captured(program(cli) + list(command) + case.args, input=case.stdin, cwd=work,
                        env=clean_env(), timeout=30)
    return done.returncode, done.stdout, done.stderr.decode("utf-8", "replace")


def case_problems(case, status, stdout, stderr, shown=repr):
    """What is wrong with a run of `case`: its status, its standard output (unless the case
    leaves it open with None), its standard error and the warnings in it."""
    problems = []
    if status != case.status:
        problems.append(f"exit status {status}, expected {case.status}")
    if case.stdout is not None and stdout != case.stdout:
        problems.append(f"stdout {shown(stdout)}\n    expected {shown(case.stdout)}")
    problems += stderr_problems(stderr, case.stderr)
    if case.status == 0 and stderr and not case.stderr:
        problems.append(f"unexpected stderr {stderr!r}")
    if case.warnings is not None and stderr.count("warning: ") != case.warnings:
        problems.append(f"{stderr.count('warning: ')} warnings, expected {case.warnings}")
    if case.status != 0 and not stderr:
        problems.append("nothing on stderr")
    return problems
