"""What the command-line test scripts share: how the program under test is started (directly,
or under Wine for the Windows build) and the shape of one case of a table."""

import os
from dataclasses import dataclass, field

WINE = os.environ.get("DISPCODE_CLI_WINE") or None


def program(cli):
    """The command line that starts the program under test."""
    return [WINE, cli] if WINE else [cli]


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
