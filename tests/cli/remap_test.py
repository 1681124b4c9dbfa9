#!/usr/bin/env python3
"""Runs dispcode-cli remap as a process on firmware sources and checks every byte it writes.

Suites:
  fixtures  the sources in remap/ (made for these tests) and in ../remap/fixtures/ (public
            firmware, see its README.md), each converted with several sets of options and
            compared byte for byte, note for note, with remap_model.py, a second reading of
            docs/remap.md written on its own; every byte that changes must lie in a literal
            that the model rewrites, and the way back must give the input
  cases     short inputs with the expected output worked out by hand: each literal form and
            place, the letter case, --hex, --dec, --invert, --everywhere, --match, --check,
            --verbose notes and partial-table warnings, --lang, usage errors
  files     -i with --backup, permissions kept, a file left untouched, a rewrite that fails
            (file size limit, read-only folder) leaving the original, output onto an input
  stream    a large table and a long line under a small heap limit
  makefile  the README's Makefile rule, run by make

`remap_test.py --model-only cases` runs the hand-written cases against remap_model.py instead
of the program, so that the model is checked on its own before it is trusted as the yardstick
of the fixtures suite.

With DISPCODE_CLI_WINE naming a Wine wrapper (tests/cli/wine-run.sh), --cli is the Windows
build, run through that wrapper with the same expectations, but for what Wine cannot show,
which is skipped with its reason or left out of the check. The Windows build has no regular
expression library: its --match takes plain text only, so the cases with a pattern are
skipped and one case checks the refusal instead.
"""

import argparse
import os
import re
import resource
import shlex
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field
from typing import Optional

from harness import (WINE, captured, clean_env, exit_status, program, read, report,
                     typed_at_a_terminal, write)

import remap_model as model

HERE = os.path.dirname(os.path.abspath(__file__))
OWN_FIXTURES = os.path.join(HERE, "remap")
PUBLIC_FIXTURES = os.path.join(HERE, "..", "remap", "fixtures")


def run(cli, args, stdin=b"", cwd=None, preexec=None, timeout=60):
    done = captured(program(cli) + ["remap"] + args, input=stdin, cwd=cwd, env=clean_env(),
                    timeout=timeout, preexec_fn=preexec)
    return done.returncode, done.stdout, done.stderr.decode("utf-8", "replace")




def fixture(name):
    with open(os.path.join(OWN_FIXTURES, name), "rb") as f:
        return f.read()


# ---------------------------------------------------------------------------------------------
# What the program prints on standard error, as the model would print it


def plural(n, word):
    return f"{n} {word}" if n == 1 else f"{n} {word}s"


def summary(name, changed, lines, check=False, recounted=0):
    verb = "would change" if check else "changed"
    text = f"{name}: {plural(changed, 'literal')} {verb} on {plural(lines, 'line')}"
    return text + (f", {recounted} written with another digit count" if recounted else "")


def note_lines(name, result, verbose):
    """The notes and warnings of one input as the program prints them."""
    lines = []
    for line, column, text in result.notes:
        if verbose or text.startswith("warning:"):
            lines.append(f"{name}:{line}:{column}: {text}")
    return lines


NOTE = re.compile(r"^.*?:\d+:\d+: (?:left .* as it is: .*|warning: table partly converted: .*)$")


def notes_of(stderr):
    return [line for line in stderr.splitlines() if NOTE.match(line)]


def model_cli(args, stdin=b"", cwd=None):
    """What the program does with these arguments, worked out with the model: exit status,
    standard output, standard error. Usage errors give status 2 with a message of its own
    (the cases check the program's wording, not this one's)."""
    opts = {"--from": None, "--to": None, "--lang": None, "--match": None, "--backup": None}
    flags = set()
    files = []
    k = 0
    while k < len(args):
        a = args[k]
        if a in opts:
            if k + 1 == len(args):
                return 2, b"", f"{a} needs a value\n"
            opts[a] = args[k + 1]
            k += 2
            continue
        if a in ("--hex", "--dec", "--invert", "--everywhere", "--verbose", "--check", "-i"):
            flags.add(a)
        elif a.startswith("--"):
            return 2, b"", f"unknown option {a}\n"
        else:
            files.append(a)
        k += 1
    if opts["--from"] is None or opts["--to"] is None:
        return 2, b"", "--from and --to are required\n"
    try:
        model.check_orders(opts["--from"], opts["--to"])
    except ValueError as e:
        return 2, b"", f"{e}\n"
    if opts["--lang"] not in (None, "c", "asm"):
        return 2, b"", "--lang is c or asm\n"
    if opts["--backup"] is not None and "-i" not in flags:
        return 2, b"", "--backup needs -i\n"
    if "-i" in flags and not files:
        return 2, b"", "-i needs the files\n"
    if "-i" in flags and "-" in files:
        return 2, b"", "-i rewrites files, not standard input\n"
    inputs = files or ["-"]
    for name in inputs:
        lang = opts["--lang"] or (None if name == "-" else model.language_of(name))
        if lang is None:
            return 2, b"", f"{name}: give --lang c or --lang asm\n"
    if opts["--match"] is not None:
        try:
            re.compile(opts["--match"].encode())
        except re.error:
            return 2, b"", "--match: not a regular expression\n"
    out, err, status = [], [], 0
    failed = would_change = False
    for name in inputs:
        if name == "-":
            data, shown, named = stdin, "<stdin>", "standard input"
        else:
            try:
                data = read(os.path.join(cwd or ".", name))
            except OSError:
                err.append(f"dispcode-cli: cannot open {printable(name)}")
                failed = True
                continue
            shown = named = name
        result = model.convert(data, opts["--from"], opts["--to"],
                               opts["--lang"] or model.language_of(name) or "c",
                               hex="--hex" in flags, dec="--dec" in flags,
                               invert="--invert" in flags, everywhere="--everywhere" in flags,
                               match=opts["--match"])
        err += note_lines(shown, result, "--verbose" in flags)
        err += [f"{shown}:{line}: warning: the line is longer than 1 MiB: --match skips it"
                for line in result.long_lines]
        if "--check" in flags:
            would_change = would_change or bool(result.changed)
            err.append("dispcode-cli: " + summary(named, len(result.changed),
                                                  result.changed_lines, check=True))
            continue
        if "--verbose" in flags:
            err.append("dispcode-cli: " + summary(named, len(result.changed),
                                                  result.changed_lines,
                                                  recounted=sum(r.recounted
                                                                for r in result.changed)))
        if "-i" in flags:
            if result.changed:
                path = os.path.join(cwd or ".", name)
                if opts["--backup"]:
                    write(path + opts["--backup"], data)
                write(path, result.output)
        else:
            out.append(result.output)
    # As diff and cmp with --check: 2 for trouble before 1 for a change; else 1 for a failure.
    if "--check" in flags:
        status = 2 if failed else 1 if would_change else 0
    else:
        status = 1 if failed else 0
    return status, b"".join(out), "".join(line + "\n" for line in err)


def printable(text):
    """A name as messages show it: control characters written as C escapes."""
    named = {"\t": "\\t", "\n": "\\n", "\r": "\\r"}
    return "".join(named.get(c, f"\\x{ord(c):02x}") if ord(c) < 0x20 or ord(c) == 0x7F else c
                   for c in text)


# ---------------------------------------------------------------------------------------------
# The fixtures suite


P2A = ["--from", "pgfedcba", "--to", "abcdefgp"]
A2P = ["--from", "abcdefgp", "--to", "pgfedcba"]
G2A = ["--from", "gfedcba", "--to", "abcdefg"]
C = ["--lang", "c"]
ASM = ["--lang", "asm"]

# Characters that make a --match pattern more than plain text, which the Windows build refuses.
REGEX_CHARS = set("\\^$.|?*+()[]{}")


@dataclass
class OptionSet:
    name: str
    frm: str
    to: str
    flags: list = field(default_factory=list)
    match: Optional[str] = None

    def args(self, back=False):
        frm, to = (self.to, self.frm) if back else (self.frm, self.to)
        args = ["--from", frm, "--to", to] + self.flags
        return args + (["--match", self.match] if self.match is not None else [])

    def model(self, data, lang, back=False):
        frm, to = (self.to, self.frm) if back else (self.frm, self.to)
        return model.convert(data, frm, to, lang, hex="--hex" in self.flags,
                             dec="--dec" in self.flags, invert="--invert" in self.flags,
                             everywhere="--everywhere" in self.flags, match=self.match)


OPTION_SETS = [
    OptionSet("binary", "pgfedcba", "abcdefgp"),
    OptionSet("hex", "pgfedcba", "DP-A-B-C-D-E-F-G", ["--hex"]),
    OptionSet("dec", "pgfedcba", "abcdefgp", ["--dec"]),
    OptionSet("hex_dec_inverted", "DP-G-F-E-D-C-B-A", "gfedcbap", ["--hex", "--dec", "--invert"]),
    OptionSet("seven_letters", "gfedcba", "abcdefg", ["--hex", "--dec"]),
    OptionSet("everywhere", "pgfedcba", "abcdefgp", ["--everywhere", "--hex"]),
    OptionSet("match_retlw", "pgfedcba", "abcdefgp", ["--hex"], match="retlw"),
    OptionSet("everywhere_match_retlw", "pgfedcba", "abcdefgp", ["--everywhere", "--hex"],
              match="RETLW"),
    OptionSet("match_indented_retlw", "pgfedcba", "abcdefgp", ["--hex", "--invert"],
              match=r"(?i)^\s+retlw"),
]


def fixture_files():
    """(folder, name) of every source in the two fixture folders that remap reads by its
    extension; the README and the like are no sources."""
    found = []
    for folder in (OWN_FIXTURES, PUBLIC_FIXTURES):
        if not os.path.isdir(folder):
            continue
        for name in sorted(os.listdir(folder)):
            if model.language_of(name) and os.path.isfile(os.path.join(folder, name)):
                found.append((folder, name))
    return found


LITERAL_BYTES = re.compile(rb"[0-9A-Za-z_$.']*")


def scope_problems(source, output, rewrites):
    """Where `output` differs from `source` outside the literals the model rewrites. The input
    between those literals must come out as it is; each literal may become any literal text
    (what it becomes is the comparison with the model's output)."""
    pos = 0  # in the output
    for k in range(len(rewrites) + 1):
        at = rewrites[k - 1].end if k else 0
        end = rewrites[k].start if k < len(rewrites) else len(source)
        kept = source[at:end]
        if not output.startswith(kept, pos):
            for d in range(len(kept)):
                if pos + d >= len(output) or output[pos + d] != kept[d]:
                    line = len(re.findall(rb"\r\n|\r|\n", source[:at + d])) + 1
                    return [f"byte {at + d} (line {line}) changed outside the rewritten "
                            f"literals: {output[pos + d:pos + d + 30]!r}, "
                            f"was {source[at + d:at + d + 30]!r}"]
        pos += len(kept)
        if k == len(rewrites):
            break
        # The new literal: a run of literal bytes after which the input goes on as it was.
        r = rewrites[k]
        follow_end = rewrites[k + 1].start if k + 1 < len(rewrites) else len(source)
        follow = source[r.end:min(follow_end, r.end + 64)]
        run = LITERAL_BYTES.match(output, pos).end()
        for stop in range(run, pos - 1, -1):
            if output.startswith(follow, stop):
                break
        else:
            line = len(re.findall(rb"\r\n|\r|\n", source[:r.start])) + 1
            return [f"line {line}: what follows the literal {r.old!r} changed: "
                    f"{output[pos:pos + 40]!r}, was {source[r.start:r.start + 40]!r}"]
        pos = stop
    if pos != len(output):
        return [f"{len(output) - pos} bytes more than expected at the end"]
    return []


def first_difference(out, expected):
    for k, (a, b) in enumerate(zip(out.splitlines(True), expected.splitlines(True))):
        if a != b:
            return f"line {k + 1}: {a[:200]!r}\n    expected {b[:200]!r}"
    return f"{len(out)} bytes, expected {len(expected)}"


def check_run(status, out, err, name, result, expected_status=0):
    problems = []
    if status != expected_status:
        problems.append(f"exit status {status}, expected {expected_status}: {err[:500]!r}")
    if out != result.output:
        problems.append(first_difference(out, result.output))
    want = sorted(note_lines(name, result, True))
    got = sorted(notes_of(err))
    if got != want:
        missing = [n for n in want if n not in got]
        extra = [n for n in got if n not in want]
        problems.append(f"notes: missing {missing[:5]}, not expected {extra[:5]}")
    line = "dispcode-cli: " + summary(name, len(result.changed), result.changed_lines)
    # --verbose also counts the literals written with another digit count, after a comma;
    # the count is checked, not its wording.
    recounted = sum(r.recounted for r in result.changed)
    shape = re.escape(line) + (rf", {recounted} [^,\d]+" if recounted else "")
    found = [x for x in err.splitlines() if re.fullmatch(shape, x)]
    if not found:
        problems.append(f"no summary {line!r}" + (f" with {recounted} literals written with "
                                                  "another digit count" if recounted else ""))
    others = [x for x in err.splitlines() if not NOTE.match(x) and x not in found
              and not (result.long_lines and "warning" in x)
              and not x.startswith(f"dispcode-cli: {name}: ")]
    if others:
        problems.append(f"other messages: {others[:5]}")
    return problems


def run_fixtures(cli):
    files = fixture_files()
    if not any(folder == PUBLIC_FIXTURES for folder, _ in files):
        report("fixtures_public_folder", [f"no sources in {PUBLIC_FIXTURES}"])
    for folder, name in files:
        source = read(os.path.join(folder, name))
        lang = model.language_of(name)
        changed_somewhere = False
        for options in OPTION_SETS:
            case = f"fixture_{name}_{options.name}"
            if WINE and options.match and REGEX_CHARS & set(options.match):
                print(f"skip {case} (the Windows build takes --match as plain text only)")
                continue
            result = options.model(source, lang)
            changed_somewhere |= result.output != source
            # The model must itself keep to the literals it names.
            problems = [f"model: {p}" for p in scope_problems(source, result.output,
                                                              result.rewrites)]
            with tempfile.TemporaryDirectory() as work:
                write(os.path.join(work, name), source)
                status, out, err = run(cli, options.args() + ["--verbose", name], cwd=work)
                problems += check_run(status, out, err, name, result)
                problems += scope_problems(source, out, result.rewrites)

                # The way back: the output converted with the orders swapped.
                back = options.model(out, lang, back=True)
                write(os.path.join(work, name), out)
                status, out_back, err = run(cli, options.args(back=True) + ["--verbose", name],
                                            cwd=work)
                problems += [f"the way back: {p}" for p in check_run(status, out_back, err,
                                                                      name, back)]
                if not any(r.recounted or r.lossy for r in result.rewrites):
                    if back.output != source:
                        problems.append("the model's way back differs from the input: "
                                        + first_difference(back.output, source))
                    if out_back != source:
                        problems.append("the way back differs from the input: "
                                        + first_difference(out_back, source))
            report(case, problems)
        # A fixture that no set of options changes shows nothing of the rewriting (the XC8
        # demo without tables changes with --everywhere only).
        if not changed_somewhere:
            report(f"fixture_{name}_changes", ["no set of options changes anything in it"])


# ---------------------------------------------------------------------------------------------
# The cases suite: inputs and outputs written out by hand


@dataclass
class RemapCase:
    name: str
    args: list
    stdin: bytes = b""
    stdout: Optional[bytes] = b""
    # Fragments that must occur in standard error.
    stderr: list = field(default_factory=list)
    status: int = 0
    # The notes and warnings, exactly (an item ending in "as it is: " stands for any reason);
    # None when they do not matter.
    notes: Optional[list] = field(default_factory=list)
    # Files written into the working directory before the run: name -> bytes.
    files: dict = field(default_factory=dict)
    # The pattern of --match is more than plain text: no case under Wine.
    regex: bool = False
    # Only under Wine.
    wine_only: bool = False
    # Python's backtracking matcher would take too long: the program only.
    program_only: bool = False
    seconds: float = 30


def stdin_note(line, column, text):
    return f"<stdin>:{line}:{column}: {text}"


def left(line, column, literal, reason=""):
    return stdin_note(line, column, f"left {literal} as it is: {reason}")


def partly(line, column, rewritten, left_count):
    agreed = "1 left as it is" if left_count == 1 else f"{left_count} left as they are"
    return stdin_note(line, column,
                      f"warning: table partly converted: {rewritten} rewritten, {agreed}")


EXPRESSION = "part of an expression"
FAR = "too far from the next item"
SEPARATOR = "a digit separator"
WIDE = "wider than a byte"
NOT_HEX = "hexadecimal (--hex rewrites it)"
NOT_DEC = "decimal (--dec rewrites it)"
OCTAL = "octal"

# From pgfedcba to abcdefgp the bits come in reverse order, which makes the values below easy
# to check by hand: 0x3F 00111111 -> 11111100 0xFC (252); 0x06 00000110 -> 01100000 0x60 (96);
# 0x07 00000111 -> 11100000 0xE0 (224); 0x05 00000101 -> 10100000 0xA0; 0x03 -> 11000000 0xC0;
# 0x10 00010000 -> 00001000 0x08; 0x3a 00111010 -> 01011100 0x5c; 1 -> 128; 2 -> 64;
# 10 00001010 -> 01010000 80; 109 = 0x6D 01101101 -> 10110110 0xB6 = 182.
# From gfedcba to abcdefg the low seven bits come in reverse order and bit 7 stays:
# 0b00111111 -> 0 1111110 = 0b01111110; 0x06 -> 0 0110000 = 0x30;
# 0b10000110 -> 1 0110000 = 0b10110000; 0x86 -> 0xB0.

ONE_MB_COMMENT = b" 0b00000110" * 90000  # 990,000 bytes: the line stays under 1 MiB
LONG_COMMENT = b"x" * ((1 << 20) + 100_000)  # the line is over 1 MiB
FAR_COMMENT = b"/*" + b" " * (2 << 20) + b"*/"  # 2 MiB between an item and its comma
NEAR_COMMENT = b"/*" + b" " * (512 << 10) + b"*/"

CASES = [
    # 1. Long decimal numbers are no binary patterns, whatever their digits.
    RemapCase("c_clock_constants_stay", P2A + C,
              b"#define _XTAL_FREQ 10000000\n#define F_CPU 10000000\nlong m = 10000000;\n",
              b"#define _XTAL_FREQ 10000000\n#define F_CPU 10000000\nlong m = 10000000;\n"),
    RemapCase("c_clock_constants_stay_everywhere", P2A + C + ["--everywhere", "--dec"],
              b"#define _XTAL_FREQ 10000000\n#define F_CPU 10000000\nlong m = 10000000;\n",
              b"#define _XTAL_FREQ 10000000\n#define F_CPU 10000000\nlong m = 10000000;\n"),
    RemapCase("c_baud_rate_stays_with_seven_letters", G2A + C + ["--everywhere", "--dec"],
              b"void setup() {\n  Serial.begin(1000000);\n}\n",
              b"void setup() {\n  Serial.begin(1000000);\n}\n"),
    RemapCase("c_baud_rate_stays_with_seven_letters_by_default", G2A + C,
              b"void setup() {\n  Serial.begin(1000000);\n}\n",
              b"void setup() {\n  Serial.begin(1000000);\n}\n"),
    # The table's 10000000 is a decimal number above 255.
    RemapCase("c_wide_decimal_in_a_table", P2A + C + ["--dec", "--verbose"],
              b"long m[] = {10000000, 1};\n", b"long m[] = {10000000, 128};\n",
              ["standard input: 1 literal changed on 1 line"],
              notes=[left(1, 13, "10000000", WIDE), partly(1, 12, 1, 1)]),
    # The bare 10 is hexadecimal at the start of a file: 0x10 -> 0x08, kept at two digits.
    RemapCase("asm_bare_number_is_hex_by_default", P2A + ASM + ["--hex"],
              b"\tretlw 10\n", b"\tretlw 08\n"),
    # After radix dec, 10 is decimal: 10 -> 80.
    RemapCase("asm_radix_dec", P2A + ASM + ["--dec"],
              b"\tradix dec\n\tretlw 10\n", b"\tradix dec\n\tretlw 80\n"),
    RemapCase("asm_list_r_dec", P2A + ASM + ["--dec"],
              b"\tlist p=16f84a, r=dec\n\tretlw 10\n", b"\tlist p=16f84a, r=dec\n\tretlw 80\n"),
    RemapCase("asm_radix_dec_needs_dec", P2A + ASM + ["--hex", "--verbose"],
              b"\tradix dec\n\tretlw 10\n", b"\tradix dec\n\tretlw 10\n",
              notes=[left(2, 8, "10", NOT_DEC)]),
    # 00111111 in the hex radix is 0x111111.
    RemapCase("asm_bare_eight_digits_are_hex", P2A + ASM + ["--hex", "--verbose"],
              b"\tretlw 00111111\n", b"\tretlw 00111111\n",
              notes=[left(1, 8, "00111111", WIDE)]),

    # 2. --everywhere in C: every literal of the code, but none in a comment, and a ";" is
    # no comment in C.
    RemapCase("c_everywhere_port_writes", P2A + C + ["--everywhere"],
              b"PORTB = 0b00111111; PORTC = 0b00000110;\n",
              b"PORTB = 0b11111100; PORTC = 0b01100000;\n"),
    RemapCase("c_port_writes_stay_by_default", P2A + C,
              b"PORTB = 0b00111111; PORTC = 0b00000110;\n",
              b"PORTB = 0b00111111; PORTC = 0b00000110;\n"),
    RemapCase("c_block_comment_after_a_semicolon", P2A + C + ["--everywhere"],
              b"x = 0b00000110;/* 0b00000110\n0b00000110 */ y = 0b00000110;\n",
              b"x = 0b01100000;/* 0b00000110\n0b00000110 */ y = 0b01100000;\n"),

    # 3. Outside the tables nothing changes by default.
    RemapCase("c_registers_stay_with_hex", P2A + C + ["--hex"],
              b"OPTION_REG = 0x87;\nPORTA = 0x1F;\nWire.write(0x21);\n",
              b"OPTION_REG = 0x87;\nPORTA = 0x1F;\nWire.write(0x21);\n"),
    RemapCase("c_binary_registers_stay", P2A + C,
              b"TRISB = 0b00000000;\nOPTION_REG = 0b10000111;\n",
              b"TRISB = 0b00000000;\nOPTION_REG = 0b10000111;\n"),
    RemapCase("asm_movlw_and_equ_stay", P2A + ASM,
              b"\tmovlw b'00000111'\n\tmovwf TRISB\nSEG_A\tequ b'00000001'\n",
              b"\tmovlw b'00000111'\n\tmovwf TRISB\nSEG_A\tequ b'00000001'\n"),
    # 0b00000001 -> 0b10000000.
    RemapCase("asm_everywhere_movlw_and_equ", P2A + ASM + ["--everywhere"],
              b"\tmovlw b'00000111'\n\tmovwf TRISB\nSEG_A\tequ b'00000001'\n",
              b"\tmovlw b'11100000'\n\tmovwf TRISB\nSEG_A\tequ b'10000000'\n"),

    # 4. Literals with few digits are rewritten by their value, and widened where the result
    # does not fit: 0x6 -> 0x60, 0x3 -> 0xC0 (no letters in the table: upper case).
    RemapCase("c_single_hex_digit", P2A + C + ["--hex"],
              b"t = { 0x6, 0x3 };\n", b"t = { 0x60, 0xC0 };\n"),
    # 3h -> C0h, which needs a digit first: 0C0h.
    RemapCase("asm_single_hex_digit_forms", P2A + ASM + ["--hex"],
              b"\tretlw 6h\n\tretlw H'6'\n\tretlw $6\n\tretlw 0x6\n\tretlw 3h\n",
              b"\tretlw 60h\n\tretlw H'60'\n\tretlw $60\n\tretlw 0x60\n\tretlw 0C0h\n"),
    # 0b111111 = 0x3F -> 11111100, eight digits; 0b110 = 6 -> 01100000.
    RemapCase("c_short_binary", P2A + C,
              b"t = { 0b111111, 0b110 };\n", b"t = { 0b11111100, 0b01100000 };\n"),
    # Outside radix hex: 110B = 6 -> 01100000B; 00000110b -> 01100000b.
    RemapCase("asm_suffix_binary", P2A + ASM,
              b"\tradix dec\n\tretlw 00000110b\n\tretlw 110B\n",
              b"\tradix dec\n\tretlw 01100000b\n\tretlw 01100000B\n"),
    # In radix hex the b is a hexadecimal digit: 00000110b is 0x110B, over a byte, and 1b is
    # 0x1B = 00011011 -> 11011000 = D8, which needs a digit first: 0D8; and in the case of
    # its own letter b: 0d8.
    RemapCase("asm_suffix_binary_is_hex_in_radix_hex", P2A + ASM + ["--hex", "--verbose"],
              b"\tretlw 00000110b\n\tretlw 1b\n", b"\tretlw 00000110b\n\tretlw 0d8\n",
              notes=[left(1, 8, "00000110b", WIDE), partly(1, 2, 1, 1)]),

    # 5. Letter case: a result without letters of its own... gets them from its table.
    RemapCase("c_letter_case_from_the_table", P2A + C + ["--hex"],
              b"a = {0x3f, 0x07};\nb = {0x07, 0x3f};\nc = {0x07, 0x05};\n",
              b"a = {0xfc, 0xe0};\nb = {0xe0, 0xfc};\nc = {0xE0, 0xA0};\n"),
    RemapCase("c_lower_case_kept", P2A + C + ["--hex"],
              b"t = {0x3a, 0x06};\n", b"t = {0x5c, 0x60};\n"),
    # Blank and comment lines keep a run together; the nop ends it.
    RemapCase("asm_letter_case_by_run", P2A + ASM + ["--hex"],
              b"\tretlw 0x3f\n\n; c\n\tretlw 0x07\n\tnop\n\tretlw 0x07\n",
              b"\tretlw 0xfc\n\n; c\n\tretlw 0xe0\n\tnop\n\tretlw 0xE0\n"),
    # Outside the tables the other literals outside the tables count, the table's do not.
    RemapCase("c_letter_case_outside_tables", P2A + C + ["--everywhere", "--hex"],
              b"t = {0x3f};\nPORTB = 0x07;\nPORTC = 0x05;\n",
              b"t = {0xfc};\nPORTB = 0xE0;\nPORTC = 0xA0;\n"),
    RemapCase("c_letter_case_from_a_later_literal_outside", P2A + C + ["--everywhere", "--hex"],
              b"PORTB = 0x07;\nPORTC = 0x3f;\n", b"PORTB = 0xe0;\nPORTC = 0xfc;\n"),
    RemapCase("prefix_and_suffix_stay", P2A + C + ["--hex"],
              b"t = {0x3Fu, 0b00000110UL, 0X3f};\n", b"t = {0xFCu, 0b01100000UL, 0Xfc};\n"),
    RemapCase("asm_quoted_hex_case", P2A + ASM + ["--hex"],
              b"\tretlw h'3f'\n\tretlw H'3F'\n", b"\tretlw h'fc'\n\tretlw H'FC'\n"),

    # 6. Seven letters: the low seven bits move, bit 7 stays, eight binary digits or not.
    RemapCase("c_seven_letters_convert_whole_table", G2A + C + ["--hex"],
              b"t = { 0b00111111, 0x06 };\nu = { 0b10000110, 0x86 };\n",
              b"t = { 0b01111110, 0x30 };\nu = { 0b10110000, 0xB0 };\n"),

    # 7. A literal with digit separators is one number, never rewritten. 0x3F'FF is over a
    # byte as well, so either reason will do.
    RemapCase("c_digit_separators", P2A + C + ["--hex", "--verbose"],
              b"t = { 0b00000000'00111111, 0b0011'1111, 0x3F'FF, 0b00000110 };\n",
              b"t = { 0b00000000'00111111, 0b0011'1111, 0x3F'FF, 0b01100000 };\n",
              ["standard input: 1 literal changed on 1 line"],
              notes=[left(1, 7, "0b00000000'00111111", SEPARATOR),
                     left(1, 28, "0b0011'1111", SEPARATOR), left(1, 41, "0x3F'FF"),
                     partly(1, 5, 1, 3)]),

    # 8. --dec: whole items only.
    RemapCase("c_dec_expression_stays", P2A + C + ["--dec", "--verbose"],
              b"t = { 100/4 };\n", b"t = { 100/4 };\n",
              notes=[left(1, 7, "100", EXPRESSION), left(1, 11, "4", EXPRESSION)]),
    RemapCase("c_dec_in_a_function", P2A + C + ["--dec"],
              b"void f(void) {\n\tg(1, 2);\n\tx = {1, 2};\n}\n",
              b"void f(void) {\n\tg(1, 2);\n\tx = {128, 64};\n}\n"),
    RemapCase("c_dec_zero_alone", P2A + C + ["--dec"], b"t = {0, 1};\n", b"t = {0, 128};\n"),
    RemapCase("asm_dec_forms", P2A + ASM + ["--dec"],
              b"\tretlw .109\n\tretlw D'109'\n", b"\tretlw .182\n\tretlw D'182'\n"),
    # Padded with zeros, a decimal keeps its digit count where the value fits: 7 -> 224,
    # 6 -> 96 = 096; .07 -> 224 needs three digits.
    RemapCase("asm_dec_padded", P2A + ASM + ["--dec"],
              b"\tretlw D'007'\n\tretlw .006\n\tretlw .07\n",
              b"\tretlw D'224'\n\tretlw .096\n\tretlw .224\n"),

    # 9. --match.
    RemapCase("match_a_line_near_1_mb", P2A + ASM + ["--match", "retlw.*"],
              b"\tretlw b'00000110' ;" + ONE_MB_COMMENT + b"\n\tretlw b'00000111'\n",
              b"\tretlw b'01100000' ;" + ONE_MB_COMMENT + b"\n\tretlw b'11100000'\n",
              regex=True),
    RemapCase("match_skips_a_line_over_1_mib", P2A + ASM + ["--match", "retlw"],
              b"\tretlw b'00000110' ;" + LONG_COMMENT + b"\n\tretlw b'00000111'\n",
              b"\tretlw b'00000110' ;" + LONG_COMMENT + b"\n\tretlw b'11100000'\n",
              ["warning"]),
    RemapCase("match_alternation_on_100_kb", P2A + ASM + ["--match", "(a|b)*x"],
              b"\tretlw b'00000110' ; " + b"ab" * 50_000 + b"\n\tretlw b'00000111' ; x\n",
              b"\tretlw b'00000110' ; " + b"ab" * 50_000 + b"\n\tretlw b'11100000' ; x\n",
              regex=True, program_only=True, seconds=5),
    RemapCase("match_nested_repetition_on_2_kb", P2A + ASM + ["--match", "(a+)+x"],
              b"\tretlw b'00000110' ; " + b"a" * 2048 + b"\n\tretlw b'00000111' ; aax\n",
              b"\tretlw b'00000110' ; " + b"a" * 2048 + b"\n\tretlw b'11100000' ; aax\n",
              regex=True, program_only=True, seconds=5),
    RemapCase("match_lone_cr_lines", P2A + ASM + ["--match", "one"],
              b"\tretlw b'00000110' ; one\r\tretlw b'00000110' ; two\r",
              b"\tretlw b'01100000' ; one\r\tretlw b'00000110' ; two\r"),
    RemapCase("match_crlf_and_case", P2A + ASM + ["--match", "retlw"],
              b"\tmovlw b'00000111'\r\n\tretlw b'00000111'\r\n\tRETLW b'00000111'",
              b"\tmovlw b'00000111'\r\n\tretlw b'11100000'\r\n\tRETLW b'00000111'"),
    RemapCase("match_any_case", P2A + ASM + ["--match", "(?i)retlw"],
              b"\tretlw b'00000111'\r\n\tRETLW b'00000111'",
              b"\tretlw b'11100000'\r\n\tRETLW b'11100000'", regex=True),
    # A line that --match passes over is out of scope: its numbers get no notes.
    RemapCase("match_other_lines_get_no_notes", P2A + ASM + ["--match", "y", "--verbose"],
              b"\tretlw 0x3F ; x\n\tretlw b'00000110' ; y\n",
              b"\tretlw 0x3F ; x\n\tretlw b'01100000' ; y\n",
              ["standard input: 1 literal changed on 1 line"]),
    RemapCase("error_bad_regex", P2A + ASM + ["--match", "("], stdout=b"", status=2,
              notes=None, regex=True),
    RemapCase("wine_match_takes_plain_text_only", P2A + ASM + ["--match", "retlw.*"],
              b"\tretlw b'00000111'\n", stdout=b"", stderr=["plain text"], status=2,
              notes=None, wine_only=True),

    # --invert with seven letters flips the seven segment bits only: gfedcba to itself moves
    # nothing, then 0x3F = 0 0111111 -> 0 1000000 = 0x40, 0x06 = 0 0000110 -> 0 1111001 = 0x79.
    RemapCase("asm_invert_seven_letters", ["--from", "gfedcba", "--to", "gfedcba", "--invert",
                                           "--hex"] + ASM,
              b"\tdt 0x3F, 0x06\n", b"\tdt 0x40, 0x79\n"),
    # 00000111 -> 11100000, inverted 00011111.
    RemapCase("asm_invert", P2A + ASM + ["--invert", "--hex"],
              b"\tretlw b'00000111'\n\tretlw 0x07\n", b"\tretlw b'00011111'\n\tretlw 0x1F\n"),
    # 05h -> A0h, which the assembler would read as a name: 0A0h; and back.
    RemapCase("asm_suffix_hex_gets_a_leading_zero", P2A + ASM + ["--hex"],
              b"\tretlw 05h\n", b"\tretlw 0A0h\n"),
    RemapCase("asm_suffix_hex_leading_zero_is_no_digit", A2P + ASM + ["--hex"],
              b"\tretlw 0A0h\n", b"\tretlw 05h\n"),
    # 3Fh -> FCh -> 0FCh; FCh is a name; 0FCh (digits FC) -> 3Fh.
    RemapCase("asm_suffix_hex_forms", P2A + ASM + ["--hex"],
              b"\tretlw 3Fh\n\tretlw FCh\n\tretlw 0FCh\n",
              b"\tretlw 0FCh\n\tretlw FCh\n\tretlw 3Fh\n"),
    # A bare hexadecimal number must start with a digit too, or it would be a name:
    # 3F -> FC -> 0FC, and 0FC (digits FC) -> 3F.
    RemapCase("asm_bare_hex_gets_a_leading_zero", P2A + ASM + ["--hex"],
              b"\tretlw 3F\n\tretlw 0FC\n", b"\tretlw 0FC\n\tretlw 3F\n"),
    # 0x50 = 01010000 -> 00001010 = 0A: two characters, but the 0 only makes a number of it,
    # so one digit now, which --verbose counts; and back, A (one digit) -> 50, two.
    RemapCase("asm_bare_hex_digit_count_counted", P2A + ASM + ["--hex", "--verbose"],
              b"\tretlw 50\n", b"\tretlw 0A\n",
              ["standard input: 1 literal changed on 1 line, 1 "]),
    RemapCase("asm_bare_hex_digit_count_back", A2P + ASM + ["--hex", "--verbose"],
              b"\tretlw 0A\n", b"\tretlw 50\n",
              ["standard input: 1 literal changed on 1 line, 1 "]),
    RemapCase("c_widened_literal_counted", P2A + C + ["--hex", "--verbose"],
              b"t = { 0x6 };\n", b"t = { 0x60 };\n",
              ["standard input: 1 literal changed on 1 line, 1 "]),
    RemapCase("asm_two_literals_one_line", P2A + ASM + ["--verbose"],
              b"\tdt b'00000110', b'00000111'\n", b"\tdt b'01100000', b'11100000'\n",
              ["standard input: 2 literals changed on 1 line"]),
    RemapCase("asm_lone_cr_comments", P2A + ASM,
              b"; table\r\tretlw b'00000110' ; one\r\tretlw b'00000111'\r",
              b"; table\r\tretlw b'01100000' ; one\r\tretlw b'11100000'\r"),
    # The byte order mark is no column: the table's "{" is column 5.
    RemapCase("c_byte_order_mark", P2A + C + ["--verbose"],
              b"\xef\xbb\xbft = {0b00000110, 0b0011'1111};\n",
              b"\xef\xbb\xbft = {0b01100000, 0b0011'1111};\n",
              ["standard input: 1 literal changed on 1 line"],
              notes=[left(1, 18, "0b0011'1111", SEPARATOR), partly(1, 5, 1, 1)]),
    RemapCase("asm_byte_order_mark", P2A + ASM,
              b"\xef\xbb\xbf\tretlw b'00000110'\r\n", b"\xef\xbb\xbf\tretlw b'01100000'\r\n"),

    # Places in a table.
    RemapCase("c_expressions_stay", P2A + C + ["--hex", "--dec", "--verbose"],
              b"t = {0x3F | 0x80, SEG(0x06), -1, 0b00000110};\n",
              b"t = {0x3F | 0x80, SEG(0x06), -1, 0b01100000};\n",
              notes=[left(1, 6, "0x3F", EXPRESSION), left(1, 13, "0x80", EXPRESSION),
                     left(1, 23, "0x06", EXPRESSION), left(1, 31, "1", EXPRESSION),
                     partly(1, 5, 1, 4)]),
    # 0x05 has no letters: the 0x3F before it gives upper case.
    RemapCase("c_designators", P2A + C + ["--hex", "--verbose"],
              b"t = {[1] = 0x06, [2] = 0x3F, .x = 0x05};\n",
              b"t = {[1] = 0x60, [2] = 0xFC, .x = 0xA0};\n",
              ["standard input: 3 literals changed on 1 line"]),
    RemapCase("c_nested_lists", P2A + C + ["--hex"],
              b"t = { {0x06, 0x3F}, {0x07} };\n", b"t = { {0x60, 0xFC}, {0xE0} };\n"),
    RemapCase("c_comments_and_preprocessor_lines_between_items", P2A + C + ["--hex"],
              b"t = {\n#if 1\n0x06,\n#endif\n/* c */ 0x3F // d\n};\n",
              b"t = {\n#if 1\n0x60,\n#endif\n/* c */ 0xFC // d\n};\n"),
    RemapCase("c_comments_strings_characters", P2A + C + ["--hex"],
              b"t = {0x06}; // {0x06}\nconst char *s = \"\\\"{0x06}\";\nchar c = '{';\n"
              b"u = {'a', 0x06};\n",
              b"t = {0x60}; // {0x06}\nconst char *s = \"\\\"{0x06}\";\nchar c = '{';\n"
              b"u = {'a', 0x60};\n"),
    RemapCase("c_line_comment_continued", P2A + C + ["--hex"],
              b"// note \\\nt = {0x06};\nu = {0x06};\n",
              b"// note \\\nt = {0x06};\nu = {0x60};\n"),
    RemapCase("c_braces_without_equals_are_no_table", P2A + C + ["--hex"],
              b"enum { A = 0x06 };\nvoid f(void) { g(0x06); }\n",
              b"enum { A = 0x06 };\nvoid f(void) { g(0x06); }\n"),
    RemapCase("c_item_too_far_from_its_comma", P2A + C + ["--hex", "--verbose"],
              b"t = {0x06 " + FAR_COMMENT + b", 0x3F};\n",
              b"t = {0x06 " + FAR_COMMENT + b", 0xFC};\n",
              notes=[left(1, 6, "0x06", FAR), partly(1, 5, 1, 1)]),
    RemapCase("c_item_near_its_comma", P2A + C + ["--hex"],
              b"t = {0x06 " + NEAR_COMMENT + b", 0x3F};\n",
              b"t = {0x60 " + NEAR_COMMENT + b", 0xFC};\n"),
    # Columns: t = { then 0x1FF at 6, 077 at 13, 63 at 18.
    RemapCase("c_reasons", P2A + C + ["--hex", "--verbose"],
              b"t = {0x1FF, 077, 63, 0x06};\n", b"t = {0x1FF, 077, 63, 0x60};\n",
              notes=[left(1, 6, "0x1FF", WIDE), left(1, 13, "077", OCTAL),
                     left(1, 18, "63", NOT_DEC), partly(1, 5, 1, 3)]),
    RemapCase("c_bare_binary_digits_are_octal", P2A + C + ["--verbose"],
              b"t = {00111111, 0b00000110};\n", b"t = {00111111, 0b01100000};\n",
              notes=[left(1, 6, "00111111", OCTAL), partly(1, 5, 1, 1)]),
    # Without --verbose only the warning.
    RemapCase("c_partly_converted_warning", P2A + C,
              b"t = {0x3F, 0b00000110};\n", b"t = {0x3F, 0b01100000};\n",
              notes=[partly(1, 5, 1, 1)]),
    RemapCase("c_partly_converted_notes", P2A + C + ["--verbose"],
              b"x = 0x3F;\nt = {0x3F, 0b00000110};\n", b"x = 0x3F;\nt = {0x3F, 0b01100000};\n",
              notes=[left(2, 6, "0x3F", NOT_HEX), partly(2, 5, 1, 1)]),
    # 0b11111111 stays 0b11111111, and is still a literal rewritten.
    RemapCase("c_same_text_counts_as_rewritten", P2A + C,
              b"t = {0b11111111, 0x3F};\n", b"t = {0b11111111, 0x3F};\n",
              notes=[partly(1, 5, 1, 1)]),
    # The warning points at the directive of the run's first line; blank and comment lines do
    # not end the run.
    RemapCase("asm_partly_converted_run", P2A + ASM + ["--verbose"],
              b"Table\tretlw b'00000110'\n; c\n\n\tretlw 0x3F\n",
              b"Table\tretlw b'01100000'\n; c\n\n\tretlw 0x3F\n",
              notes=[left(4, 8, "0x3F", NOT_HEX), partly(1, 7, 1, 1)]),
    RemapCase("asm_two_runs", P2A + ASM,
              b"\tretlw b'00000110'\n\tnop\n\tretlw 0x3F\n",
              b"\tretlw b'01100000'\n\tnop\n\tretlw 0x3F\n"),
    RemapCase("asm_whole_operands_only", P2A + ASM + ["--hex", "--verbose"],
              b"\tretlw 0x06 + 1\n\tretlw (0x06)\n", b"\tretlw 0x06 + 1\n\tretlw (0x06)\n",
              notes=[left(1, 8, "0x06", EXPRESSION), left(1, 15, "1", EXPRESSION),
                     left(2, 9, "0x06", EXPRESSION)]),
    RemapCase("asm_octal", P2A + ASM + ["--verbose"],
              b"\tretlw o'77'\n\tretlw 77o\n\tretlw b'00000110'\n",
              b"\tretlw o'77'\n\tretlw 77o\n\tretlw b'01100000'\n",
              notes=[left(1, 8, "o'77'", OCTAL), left(2, 8, "77o", OCTAL), partly(1, 2, 1, 2)]),
    RemapCase("asm_strings_and_characters", P2A + ASM + ["--hex"],
              b"\tdt \"0x3F\", 'a', A'b', 0x06 ; 0x06\n",
              b"\tdt \"0x3F\", 'a', A'b', 0x60 ; 0x06\n"),
    RemapCase("asm_labels_and_directives", P2A + ASM,
              b"Digits: retlw b'00000110'\nDigit1 RETLW B'00000110'\n\tDT b'00000110'\n"
              b"\tdb b'00000110'\n\tdata b'00000110'\n\tde b'00000110'\n",
              b"Digits: retlw b'01100000'\nDigit1 RETLW B'01100000'\n\tDT b'01100000'\n"
              b"\tdb b'01100000'\n\tdata b'01100000'\n\tde b'01100000'\n"),

    # Orders.
    RemapCase("order_dp_h_case_and_separators",
              ["--from", "DP-G-F-E-D-C-B-A", "--to", "a_b_c_d_e_f_g_h"] + ASM,
              b"\tretlw b'00000111'\n", b"\tretlw b'11100000'\n"),
    # dp is the point: p g f e d c b a to a b c d e f g p, 10000011 -> 11000001.
    RemapCase("order_dp_without_separators", ["--from", "dpgfedcba", "--to", "ABCDEFGDP"] + ASM,
              b"\tretlw b'10000011'\n", b"\tretlw b'11000001'\n"),
    RemapCase("order_spaces_and_commas",
              ["--from", "p g f e d c b a", "--to", "a,b,c,d,e,f,g,p"] + ASM,
              b"\tretlw b'00000111'\n", b"\tretlw b'11100000'\n"),

    # Languages.
    RemapCase("error_lang_missing_for_standard_input", P2A, b"\tretlw b'00000110'\n",
              stdout=b"", stderr=["--lang"], status=2, notes=None),
    RemapCase("error_unknown_extension", P2A + ["font.txt"], stdout=b"", stderr=["--lang"],
              status=2, notes=None, files={"font.txt": b"\tretlw b'00000110'\n"}),
    RemapCase("error_unknown_language", P2A + ["--lang", "pascal"], b"\tretlw b'00000110'\n",
              stdout=b"", status=2, notes=None),
    RemapCase("extension_asm", P2A + ["t.asm"], stdout=b"\tretlw b'01100000'\n",
              files={"t.asm": b"\tretlw b'00000110'\n"}),
    RemapCase("extension_in_upper_case", P2A + ["T.ASM"], stdout=b"\tretlw b'01100000'\n",
              files={"T.ASM": b"\tretlw b'00000110'\n"}),
    # In C, b'00000110' is a name and a character constant.
    RemapCase("extension_c", P2A + ["t.c"], stdout=b"\tretlw b'00000110'\n",
              files={"t.c": b"\tretlw b'00000110'\n"}),
    RemapCase("lang_wins_over_the_extension", P2A + ["--lang", "asm", "t.c"],
              stdout=b"\tretlw b'01100000'\n", files={"t.c": b"\tretlw b'00000110'\n"}),
    RemapCase("lang_for_an_unknown_extension", P2A + ["--lang", "asm", "font.txt"],
              stdout=b"\tretlw b'01100000'\n", files={"font.txt": b"\tretlw b'00000110'\n"}),
    # B00111111 -> B11111100; B110 -> B01100000.
    RemapCase("extension_ino_arduino_constants", P2A + ["t.ino"],
              stdout=b"byte d[] = {B11111100, B01100000};\nbyte e = B00111111;\n",
              files={"t.ino": b"byte d[] = {B00111111, B110};\nbyte e = B00111111;\n"}),
    RemapCase("file_notes_name_the_file", P2A + ["--verbose", "t.c"],
              stdout=b"t = {0x3F, 0b01100000};\n",
              stderr=["t.c: 1 literal changed on 1 line"],
              notes=["t.c:1:6: left 0x3F as it is: " + NOT_HEX,
                     "t.c:1:5: warning: table partly converted: 1 rewritten, 1 left as it is"],
              files={"t.c": b"t = {0x3F, 0b00000110};\n"}),
    RemapCase("empty_input", P2A + C, b"", b""),

    # --check.
    RemapCase("check_would_change", P2A + ASM + ["--check"], b"\tretlw b'00000111'\n", b"",
              ["standard input: 1 literal would change on 1 line"], 1),
    RemapCase("check_nothing_to_change", P2A + ASM + ["--check"],
              b"\tretlw b'11111111'\n\tmovlw 7\n", b"", status=0, notes=None),
    # As diff and cmp: trouble is 2, not the 1 of "would change".
    RemapCase("check_cannot_read_is_trouble", P2A + ["--check", "t.asm", "no-such-file.asm"],
              stdout=b"", stderr=["t.asm: 1 literal would change", "cannot open no-such-file.asm"],
              status=2, notes=None, files={"t.asm": b"\tretlw b'00000111'\n"}),
    RemapCase("check_cannot_read_nothing_to_change_is_trouble",
              P2A + ["--check", "t.asm", "no-such-file.asm"], stdout=b"",
              stderr=["cannot open no-such-file.asm"], status=2, notes=None,
              files={"t.asm": b"\tretlw b'11111111'\n"}),

    # Usage errors, each naming what is wrong.
    RemapCase("error_unknown_letter", ["--from", "abcdefgx", "--to", "abcdefgp"] + C,
              stdout=b"", stderr=['--from "abcdefgx": "x" is no segment'], status=2, notes=None),
    RemapCase("error_literal_written_as_order", ["--from", "0bpgfedcba", "--to", "abcdefgp"] + C,
              stdout=b"", stderr=['"0" is no segment'], status=2, notes=None),
    RemapCase("error_twice", ["--from", "abcdefgp", "--to", "abcdefga"] + C, stdout=b"",
              stderr=['--to "abcdefga": segment a is named twice'], status=2, notes=None),
    RemapCase("error_h_and_p_are_one_segment", ["--from", "abcdefhp", "--to", "abcdefgp"] + C,
              stdout=b"", stderr=["segment p is named twice"], status=2, notes=None),
    RemapCase("error_different_segments", ["--from", "abcdefg", "--to", "abcdefgp"] + C,
              stdout=b"", status=2, notes=None),
    RemapCase("error_empty_order", ["--from", "", "--to", "abc"] + C, stdout=b"",
              stderr=["names no segment"], status=2, notes=None),
    RemapCase("error_order_missing", ["--from", "abc"] + C, stdout=b"",
              stderr=["--to is required"], status=2, notes=None),
    RemapCase("error_backup_without_in_place", P2A + ["--backup", ".orig", "f.c"], stdout=b"",
              stderr=["--backup needs -i"], status=2, notes=None),
    RemapCase("error_in_place_without_files", P2A + C + ["-i"], stdout=b"",
              stderr=["-i needs the files"], status=2, notes=None),
    RemapCase("error_in_place_standard_input", P2A + C + ["-i", "-"], stdout=b"",
              stderr=["-i rewrites files, not standard input"], status=2, notes=None),
    RemapCase("error_missing_file", P2A + ["no-such-file.c"], stdout=b"",
              stderr=["cannot open no-such-file.c"], status=1, notes=None),
    # A missing file in the middle: the files after it are still done, and the run fails.
    RemapCase("missing_file_between_others", P2A + ["a.asm", "no-such-file.asm", "b.asm"],
              stdout=b"\tretlw b'11100000'\n\tretlw b'01100000'\n",
              stderr=["cannot open no-such-file.asm"], status=1, notes=None,
              files={"a.asm": b"\tretlw b'00000111'\n", "b.asm": b"\tretlw b'00000110'\n"}),
    # A name that would drive the terminal reaches it escaped.
    RemapCase("control_characters_in_a_name_are_escaped", P2A + ["n\x1b]2;x\x07.asm"],
              stdout=b"", stderr=["cannot open n\\x1b]2;x\\x07.asm"], status=1, notes=None),
]


def run_terminal(cli):
    """remap with standard input and output on a terminal, as a user types: each line is
    answered as soon as it is complete, and one end-of-input after a full line ends the run."""
    report("on_terminal_answers_each_line_and_ends_at_one_end_of_input",
           typed_at_a_terminal(program(cli) + ["remap"] + P2A + ASM, b"\tretlw b'00000111'\n",
                               b"11100000"))


def notes_problems(expected, got):
    """`got` must hold the notes of `expected`, no more; an expected note ending in
    "as it is: " takes any reason."""
    got = list(got)
    missing = []
    for want in expected:
        for k, line in enumerate(got):
            if line == want or want.endswith("as it is: ") and line.startswith(want):
                del got[k]
                break
        else:
            missing.append(want)
    problems = []
    if missing:
        problems.append(f"notes missing: {missing}")
    if got:
        problems.append(f"notes not expected: {got}")
    return problems


def run_cases(cli, model_only=False):
    for case in CASES:
        name = f"case_{case.name}"
        if case.wine_only and not WINE:
            print(f"skip {name} (the Windows build's plain-text --match, under Wine only)")
            continue
        if case.regex and WINE:
            print(f"skip {name} (the Windows build takes --match as plain text only)")
            continue
        if model_only and case.program_only:
            print(f"skip {name} (Python's backtracking matcher would take too long; the "
                  "program's matcher runs in linear time)")
            continue
        if model_only and case.wine_only:
            continue
        with tempfile.TemporaryDirectory() as work:
            for file, data in case.files.items():
                write(os.path.join(work, file), data)
            began = time.monotonic()
            if model_only:
                status, out, err = model_cli(case.args, case.stdin, cwd=work)
            else:
                status, out, err = run(cli, case.args, stdin=case.stdin, cwd=work,
                                       timeout=max(60, case.seconds))
            took = time.monotonic() - began
        problems = []
        if status != case.status:
            problems.append(f"exit status {status}, expected {case.status}: {err[:300]!r}")
        if case.stdout is not None and out != case.stdout:
            if len(out) + len(case.stdout) > 400:
                problems.append(first_difference(out, case.stdout))
            else:
                problems.append(f"stdout {out!r}\n    expected {case.stdout!r}")
        # The model's usage messages are its own; only the program's are checked.
        fragments = case.stderr if not (model_only and case.status == 2) else []
        for fragment in fragments:
            if fragment not in err:
                problems.append(f"stderr lacks {fragment!r}: {err[:300]!r}")
        if case.notes is not None:
            problems += notes_problems(case.notes, notes_of(err))
            verbose = "--verbose" in case.args or "--check" in case.args
            others = [x for x in err.splitlines() if not NOTE.match(x)
                      and not any(f in x for f in case.stderr)
                      and not (verbose and re.match(r"dispcode-cli: .*: ", x))]
            if others:
                problems.append(f"unexpected stderr {others[:5]}")
        if not model_only and took > case.seconds:
            problems.append(f"took {took:.1f} s, more than {case.seconds} s")
        report(name, problems)
    if not model_only:
        run_terminal(cli)


# ---------------------------------------------------------------------------------------------
# The files suite


def limit_file_size(size):
    def apply():
        resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
        # A write past the limit then fails with EFBIG instead of killing the process.
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)

    return apply


def run_files(cli):
    source = fixture("seg7_mpasm.asm")
    converted = model.convert(source, "pgfedcba", "abcdefgp", "asm")
    expected = converted.output
    # An include file without a single literal: the other language's extension, so that the
    # file needs no --lang.
    plain = b"; no literal here\n"

    with tempfile.TemporaryDirectory() as work:
        font, other, untouched = (os.path.join(work, n) for n in ("font.asm", "b.asm", "c.inc"))
        write(font, source, 0o640)
        write(other, source)
        write(untouched, plain, 0o600)
        os.utime(untouched, (1_000_000_000, 1_000_000_000))
        status, out, err = run(cli, P2A + ["-i", "--backup", ".orig", "--verbose", "font.asm",
                                           "b.asm", "c.inc"], cwd=work)
        problems = []
        if status != 0 or out:
            problems.append(f"exit status {status}, stdout {out!r}, stderr {err!r}")
        if read(font) != expected or read(other) != expected:
            problems.append("the files do not hold the conversion")
        if read(font + ".orig") != source or read(other + ".orig") != source:
            problems.append("the backups do not hold the old files")
        # Windows keeps a file's security on the new one, not a mode; Wine makes new files by
        # the umask.
        if not WINE and stat.S_IMODE(os.stat(font).st_mode) != 0o640:
            problems.append(f"mode {oct(os.stat(font).st_mode)}, expected 0o640")
        if read(untouched) != plain or os.stat(untouched).st_mtime != 1_000_000_000:
            problems.append("a file without literals was written")
        if os.path.exists(untouched + ".orig"):
            problems.append("a file without literals got a backup")
        lines, literals = converted.changed_lines, len(converted.changed)
        if f"2 of 3 files, {2 * lines} lines and {2 * literals} literals changed" not in err:
            problems.append(f"summary: {err!r}")
        leftovers = sorted(set(os.listdir(work)) - {"font.asm", "b.asm", "c.inc", "font.asm.orig",
                                                     "b.asm.orig"})
        if leftovers:
            problems.append(f"left in the folder: {leftovers}")
        report("in_place_backup_mode_and_untouched_file", problems)

        # Once more through a symbolic link: the link stays, the file it names changes, and
        # the backup takes the name given, replacing an older one there.
        link = os.path.join(work, "link.asm")
        os.symlink("font.asm", link)
        write(link + ".orig", b"an older backup\n")
        status, _, err = run(cli, A2P + ["-i", "--backup", ".orig", "link.asm"], cwd=work)
        problems = []
        if status != 0 or not os.path.islink(link) or read(font) != source:
            problems.append(f"status {status}, {err!r}, link kept: {os.path.islink(link)}")
        if read(link + ".orig") != expected:
            problems.append("the older backup was not replaced")
        if read(font + ".orig") != source:
            problems.append("the backup of the first run changed")
        report("in_place_through_a_symbolic_link_and_back", problems)

        status, _, err = run(cli, ["--from", "pgfedcba", "--to", "abcdefgx", "-i", "font.asm"],
                             cwd=work)
        report("in_place_bad_usage_keeps_the_file",
               [] if status == 2 and "no segment" in err and read(font) == source
               else [f"status {status}, {err!r}"])

        status, _, err = run(cli, P2A + ["-i", "font.asm", "link.asm"], cwd=work)
        report("in_place_one_file_named_twice",
               [] if status == 2 and "given twice" in err and read(font) == source
               else [f"status {status}, {err!r}"])

        # A language missing for one of the files stops the run before any file is written.
        write(os.path.join(work, "notes.txt"), source)
        status, _, err = run(cli, P2A + ["-i", "font.asm", "notes.txt"], cwd=work)
        report("in_place_unknown_extension_writes_nothing",
               [] if status == 2 and "--lang" in err and read(font) == source
               else [f"status {status}, {err!r}, font.asm kept: {read(font) == source}"])
        os.remove(os.path.join(work, "notes.txt"))

        # The name reaches the program as UTF-8 on Linux and as UTF-16 on Windows.
        named = os.path.join(work, "Шрифт 7.asm")
        write(named, source)
        status, out, err = run(cli, P2A + ["Шрифт 7.asm"], cwd=work)
        problems = [] if status == 0 and out == expected else [f"status {status}, {err!r}"]
        status, _, err = run(cli, P2A + ["-i", "--backup", ".orig", "Шрифт 7.asm"], cwd=work)
        if status != 0 or read(named) != expected or read(named + ".orig") != source:
            problems.append(f"in place: status {status}, {err!r}")
        report("file_with_cyrillic_name", problems)

        # Writing stops at a file size limit, as on a full disk.
        listed = sorted(os.listdir(work))
        status, _, err = run(cli, P2A + ["-i", "font.asm"], cwd=work,
                             preexec=limit_file_size(len(source) // 2))
        problems = []
        if status != 1 or "cannot write font.asm" not in err:
            problems.append(f"exit status {status}, stderr {err!r}")
        if read(font) != source:
            problems.append("the original changed")
        if sorted(os.listdir(work)) != listed:
            problems.append(f"a temporary file is left: {sorted(set(os.listdir(work)) - set(listed))}")
        report("in_place_write_failure_keeps_the_original", problems)

        status, _, err = run(cli, P2A + ASM + ["-i", "."], cwd=work)
        report("in_place_on_a_folder", [] if status == 1 and "not a regular file" in err
               else [f"status {status}, {err!r}"])

        status, _, err = run(cli, P2A + ["--check", "-i", "font.asm"], cwd=work)
        report("check_in_place_changes_nothing",
               [] if status == 1 and read(font) == source and "would change" in err
               else [f"status {status}, {err!r}"])

        # Standard output appended to an input would grow it for ever.
        if WINE:
            # Wine answers GetFileInformationByHandle on a stream that a Linux process handed
            # down with ERROR_INVALID_HANDLE, so the program cannot see that both are one file.
            print("skip output_onto_an_input_refused (Wine does not identify standard streams "
                  "that come from Linux)")
        else:
            with open(font, "ab") as target:
                done = subprocess.run(program(cli) + ["remap"] + P2A + ["font.asm"],
                                      stdout=target, stderr=subprocess.PIPE, cwd=work,
                                      env=clean_env(), timeout=60)
            report("output_onto_an_input_refused",
                   [] if done.returncode == 1 and b"is also the standard output" in done.stderr
                   and read(font) == source else [f"status {done.returncode}, {done.stderr!r}"])

        # A full disk under standard output is a failure, whatever the size of the output.
        for name in ("font.asm", "c.inc"):
            with open("/dev/full", "wb") as full:
                done = subprocess.run(program(cli) + ["remap"] + P2A + [name], stdout=full,
                                      stderr=subprocess.PIPE, cwd=work, env=clean_env(),
                                      timeout=60)
            report(f"full_standard_output_{name}",
                   [] if done.returncode == 1 and b"cannot write standard output" in done.stderr
                   else [f"status {done.returncode}, {done.stderr!r}"])

        # Several files go to standard output one after the other.
        status, out, err = run(cli, P2A + ["font.asm", "c.inc", "font.asm"], cwd=work)
        report("files_to_standard_output_in_turn",
               [] if status == 0 and out == expected + plain + expected
               else [f"status {status}, {err!r}"])

    # A file with a second name: as with sed -i, that name keeps the old text; --verbose says
    # so.
    with tempfile.TemporaryDirectory() as work:
        table = b"\tretlw b'00000111'\n"
        write(os.path.join(work, "a.asm"), table)
        os.link(os.path.join(work, "a.asm"), os.path.join(work, "b.asm"))
        status, _, err = run(cli, P2A + ["-i", "--verbose", "a.asm"], cwd=work)
        problems = []
        if status != 0 or read(os.path.join(work, "a.asm")) != b"\tretlw b'11100000'\n":
            problems.append(f"exit status {status}, stderr {err!r}")
        if read(os.path.join(work, "b.asm")) != table:
            problems.append("the other name does not keep the old text")
        if "a.asm has 2 hard links" not in err:
            problems.append(f"no warning: {err!r}")
        report("in_place_hard_link_warned_with_verbose", problems)

    # One bad name among the files: the others are rewritten once, and the run fails. A second
    # run after the typo is mended then changes only the file that was missed.
    with tempfile.TemporaryDirectory() as work:
        one, three = os.path.join(work, "one.asm"), os.path.join(work, "three.asm")
        table = b"\tretlw b'00000111'\n"
        write(one, table)
        write(three, table)
        status, _, err = run(cli, P2A + ["-i", "--verbose", "one.asm", "missing.asm",
                                         "three.asm"], cwd=work)
        problems = []
        if status != 1 or "cannot open missing.asm" not in err:
            problems.append(f"exit status {status}, stderr {err!r}")
        if read(one) != b"\tretlw b'11100000'\n" or read(three) != b"\tretlw b'11100000'\n":
            problems.append(f"one.asm {read(one)!r}, three.asm {read(three)!r}")
        for name in ("one.asm", "three.asm"):
            if f"{name}: 1 literal changed" not in err:
                problems.append(f"--verbose does not name {name}: {err!r}")
        if "2 of 3 files" not in err or "1 failed" not in err:
            problems.append(f"summary: {err!r}")
        report("in_place_batch_goes_on_after_a_missing_file", problems)

    if os.geteuid() == 0:
        # root writes into a read-only folder anyway; the size limit above stands in for it.
        print("skip in_place_read_only_folder (running as root)")
        return
    with tempfile.TemporaryDirectory() as work:
        folder = os.path.join(work, "ro")
        os.mkdir(folder)
        font = os.path.join(folder, "font.asm")
        write(font, source)
        os.chmod(folder, 0o555)
        try:
            status, _, err = run(cli, P2A + ["-i", font])
        finally:
            os.chmod(folder, 0o755)
        report("in_place_read_only_folder",
               [] if status == 1 and read(font) == source and "cannot write a file beside" in err
               else [f"status {status}, {err!r}"])


# ---------------------------------------------------------------------------------------------
# The stream suite

# A streaming run needs a few megabytes; one that held its input would need many more.
DATA_LIMIT = 16 * 1024 * 1024


def bits(value, n=8):
    return format(value, f"0{n}b").encode()


def reversed_bits(value):
    """pgfedcba to abcdefgp puts the bits in reverse order."""
    return int(format(value, "08b")[::-1], 2)


def run_stream(cli):
    def limit():
        resource.setrlimit(resource.RLIMIT_DATA, (DATA_LIMIT, DATA_LIMIT))

    with tempfile.TemporaryDirectory() as work:
        # One run of 48 MB: every line is a table line, so the whole input is one table.
        block = b"".join(b"\tretlw\tb'%s' ; %d\r\n" % (bits(v), v) for v in range(256))
        expected_block = b"".join(b"\tretlw\tb'%s' ; %d\r\n" % (bits(reversed_bits(v)), v)
                                  for v in range(256))
        repeat = 48 * 1024 * 1024 // len(block)
        items = 4 * 1024 * 1024
        head = b"const unsigned char t[] = {"
        long_line = head + b"0b00000111, " * items + b"0b00000111}; /* no line end */"
        long_expected = head + b"0b11100000, " * items + b"0b11100000}; /* no line end */"
        for name, data, expected, args in (
            ("stream_large_table", block * repeat, expected_block * repeat, ASM),
            ("stream_long_line_without_newline", long_line, long_expected, C + ["--hex"]),
        ):
            source = os.path.join(work, "in")
            target = os.path.join(work, "out")
            write(source, data)
            with open(source, "rb") as fin, open(target, "wb") as fout:
                done = subprocess.run(program(cli) + ["remap"] + P2A + args, stdin=fin,
                                      stdout=fout, stderr=subprocess.PIPE, env=clean_env(),
                                      # Wine reserves far more than the limit before the
                                      # program starts.
                                      preexec_fn=None if WINE else limit,
                                      timeout=300)
            same = read(target) == expected
            report(name, [] if done.returncode == 0 and same and not done.stderr
                   else [f"status {done.returncode}, {done.stderr[:300]!r}, "
                         f"output right: {same}"])


# ---------------------------------------------------------------------------------------------
# The makefile suite


def run_makefile(cli):
    """The README's Makefile rule, as the README shows it, run by make."""
    with open(os.path.join(HERE, "remap.mk"), "rb") as f:
        rule = f.read()
    with open(os.path.join(HERE, "..", "..", "README.md"), "rb") as f:
        readme = f.read()
    # The README shows the rule without the comment above it.
    shown = rule[rule.index(b"DISPCODE_CLI ?="):]
    report("makefile_rule_is_the_readmes", [] if shown in readme
           else ["README.md does not show the rule of remap.mk"])

    make = shutil.which("make")
    if make is None:
        report("makefile_rule", ["make is not installed"])
        return
    source = fixture("seg7_mpasm.asm")
    expected = model.convert(source, "pgfedcba", "abcdefgp", "asm", invert=True,
                             match="retlw").output
    with tempfile.TemporaryDirectory() as work:
        write(os.path.join(work, "Makefile"), rule)
        write(os.path.join(work, "seg7.asm"), source)
        done = subprocess.run([make, "-s", f"DISPCODE_CLI={shlex.join(program(cli))}",
                               "seg7_anode.asm"], cwd=work,
                              capture_output=True, env=clean_env(), timeout=60)
        problems = []
        if done.returncode != 0:
            problems.append(f"make failed: {done.stderr!r}")
        elif read(os.path.join(work, "seg7_anode.asm")) != expected:
            problems.append("seg7_anode.asm does not hold the conversion")
        report("makefile_rule_builds_the_table", problems)

        # A source that cannot be read (a folder in its place): make stops, and no table is
        # left behind.
        os.remove(os.path.join(work, "seg7_anode.asm"))
        os.remove(os.path.join(work, "seg7.asm"))
        os.mkdir(os.path.join(work, "seg7.asm"))
        done = subprocess.run([make, "-s", f"DISPCODE_CLI={shlex.join(program(cli))}",
                               "seg7_anode.asm"], cwd=work,
                              capture_output=True, env=clean_env(), timeout=60)
        problems = []
        if done.returncode == 0:
            problems.append("make succeeded")
        left_behind = sorted(n for n in os.listdir(work) if n.startswith("seg7_anode"))
        if left_behind:
            problems.append(f"the failed run leaves {left_behind}")
        # POSIX opens the folder and fails to read it; Windows fails to open it.
        if b"seg7.asm: Is a directory" not in done.stderr:
            problems.append(f"stderr {done.stderr!r}")
        report("makefile_rule_stops_on_failure", problems)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli")
    parser.add_argument("--model-only", action="store_true",
                        help="run the hand-written cases against remap_model.py")
    parser.add_argument("suite", choices=["fixtures", "cases", "files", "stream", "makefile"])
    args = parser.parse_args()
    if args.model_only:
        if args.suite != "cases":
            parser.error("--model-only runs the cases suite only")
        run_cases(None, model_only=True)
    else:
        if not args.cli:
            parser.error("--cli is required")
        cli = os.path.abspath(args.cli)
        {"fixtures": run_fixtures, "cases": run_cases, "files": run_files,
         "stream": run_stream, "makefile": run_makefile}[args.suite](cli)
    sys.exit(exit_status())


if __name__ == "__main__":
    main()
