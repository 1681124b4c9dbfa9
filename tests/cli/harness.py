"""What the command-line test scripts share: how the program under test is started (directly,
or under Wine for the Windows build) and the shape of one case of a table."""

import os
import pty
import select
import subprocess
import sys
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
