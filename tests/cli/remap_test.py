#!/usr/bin/env python3
"""Runs dispcode-cli remap as a process on firmware sources and checks every byte it writes.

Suites:
  fixtures  the sources in remap/ (MPASM with CR LF, XC8 C, Arduino, Windows-1251 comments,
            a decimal C table), each converted and compared with the conversion that this
            file does on its own, then converted back to the original bytes
  cases     short inputs with the expected output written out: every literal form, --hex,
            --dec, --invert, --match, --check, --verbose, usage errors
  files     -i with --backup, permissions kept, a file left untouched, a rewrite that fails
            (file size limit, read-only folder) leaving the original, output onto an input
  stream    a large table and a long line under a small heap limit
  makefile  the README's Makefile rule, run by make

With DISPCODE_CLI_WINE naming a Wine wrapper (tests/cli/wine-run.sh), --cli is the Windows
build, run through that wrapper with the same expectations, but for what Wine cannot show,
which is skipped with its reason or left out of the check.
"""

import argparse
import os
import re
import shlex
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
from dataclasses import dataclass, field

from harness import WINE, Case, clean_env, program

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "remap")


def run(cli, args, stdin=b"", cwd=None, preexec=None):
    done = subprocess.run(
        program(cli) + ["remap"] + args, input=stdin, capture_output=True, cwd=cwd,
        env=clean_env(), timeout=60, preexec_fn=preexec,
    )
    return done.returncode, done.stdout, done.stderr.decode("utf-8", "replace")


failures = 0


def report(name, problems):
    global failures
    if problems:
        failures += 1
        print(f"FAIL {name}")
        for p in problems:
            print(f"    {p}")
    else:
        print(f"ok   {name}")


# The conversion, written here a second time: orders read by their own rule, values moved bit by
# bit, literals found by regular expressions in the code between comments.


def order_letters(text):
    """'DP-G-F-E-D-C-B-A' -> 'pgfedcba'; 'abcdefgh' -> 'abcdefgp'."""
    letters = ""
    for token in re.split(r"[-_, ]+", text.lower()):
        letters += "p" if token == "dp" else token.replace("h", "p")
    return letters


def remap_value(value, frm, to, invert=False):
    frm, to = order_letters(frm), order_letters(to)
    n = len(frm)
    mask = (1 << n) - 1
    result = value & ~mask & 0xFF
    for k, segment in enumerate(frm):
        if value >> (n - 1 - k) & 1:
            result |= 1 << (n - 1 - to.index(segment))
    return result ^ mask if invert else result


def bits(value, n):
    return format(value, f"0{n}b").encode()


C_SKIP = re.compile(rb"/\*.*?\*/|//[^\r\n]*|\"(?:\\.|[^\"\\\r\n])*\"|'(?:\\.|[^'\\\r\n])'", re.S)
ASM_SKIP = re.compile(rb";[^\r\n]*|\"[^\"\r\n]*\"")


def on_code(text, skip, convert):
    """Applies `convert` to the code between the spans that `skip` finds."""
    out, at = b"", 0
    for m in skip.finditer(text):
        out += convert(text[at:m.start()]) + m.group(0)
        at = m.end()
    return out + convert(text[at:])


def binary_form(pattern, frm, to, invert=False):
    n = len(order_letters(frm))
    regex = re.compile(pattern.replace(b"N", str(n).encode()))

    def sub(m):
        value = remap_value(int(m.group(2), 2), frm, to, invert)
        return m.group(1) + bits(value, n) + m.group(3)

    return lambda code: regex.sub(sub, code)


def c_binary(frm, to, invert=False):
    return binary_form(rb"(?<!\w)(0[bB])([01]{N})([uUlL]{0,3}(?!\w))", frm, to, invert)


def asm_binary(frm, to, invert=False):
    return binary_form(rb"(?<![\w'])([bB]')([01]{N})(')", frm, to, invert)


def arduino_binary(frm, to, invert=False):
    return binary_form(rb"(?<!\w)(B)([01]{N})((?!\w))", frm, to, invert)


def c_hex(frm, to):
    regex = re.compile(rb"(?<!\w)(0[xX])([0-9A-Fa-f]{2})([uUlL]{0,3}(?!\w))")

    def sub(m):
        digits = format(remap_value(int(m.group(2), 16), frm, to), "02X").encode()
        if re.search(rb"[a-f]", m.group(2)):
            digits = digits.lower()
        return m.group(1) + digits + m.group(3)

    return lambda code: regex.sub(sub, code)


def c_decimal(frm, to):
    """Decimal items of the brace lists: a number alone between "{" or "," and "," or "}".
    Works on the whole text, with comments and strings blanked out, since a list runs across
    the comments between its items."""
    braces = re.compile(rb"\{[^{}]*\}")
    item = re.compile(rb"(?<=[{,])(\s*)(0|[1-9][0-9]{0,2})(?=\s*[,}])")

    def convert(text):
        masked = C_SKIP.sub(lambda m: b" " * len(m.group(0)), text)
        out, at = b"", 0
        for b in braces.finditer(masked):
            for m in item.finditer(masked, b.start(), b.end()):
                value = int(m.group(2))
                if value > 255:
                    continue
                out += text[at:m.start(2)] + str(remap_value(value, frm, to)).encode()
                at = m.end(2)
        return out + text[at:]

    return convert


def chain(*converters):
    def convert(code):
        for c in converters:
            code = c(code)
        return code

    return convert


def per_line(text, pattern, convert):
    """`convert` on the lines that `pattern` matches only."""
    lines = text.split(b"\n")
    return b"\n".join(convert(line) if re.search(pattern, line) else line for line in lines)


def fixture(name):
    with open(os.path.join(FIXTURES, name), "rb") as f:
        return f.read()


@dataclass
class FixtureCase:
    name: str
    file: str
    frm: str
    to: str
    options: list
    expected: object  # the source -> the expected output
    back: list = field(default_factory=list)  # options of the way back, if others


def asm(frm, to, invert=False, match=None):
    convert = lambda text: on_code(text, ASM_SKIP, asm_binary(frm, to, invert))
    if match:
        return lambda text: per_line(text, match, convert)
    return convert


FIXTURE_CASES = [
    FixtureCase("mpasm_crlf_every_binary_literal", "seg7_mpasm.asm", "pgfedcba", "abcdefgp",
                [], asm("pgfedcba", "abcdefgp")),
    FixtureCase("mpasm_crlf_retlw_lines_only", "seg7_mpasm.asm", "pgfedcba", "abcdefgp",
                ["--match", "retlw"], asm("pgfedcba", "abcdefgp", match=rb"retlw")),
    FixtureCase("mpasm_legend_order_inverted", "seg7_mpasm.asm", "DP-G-F-E-D-C-B-A", "gfedcbap",
                ["--invert", "--match", r"^\s+retlw"],
                asm("pgfedcba", "gfedcbap", invert=True, match=rb"^\s+retlw")),
    FixtureCase("mpasm_seven_segments_leave_eight_digits", "seg7_mpasm.asm", "gfedcba", "abcdefg",
                [], lambda text: text),
    FixtureCase("xc8_binary_and_hex", "seg7_xc8.c", "pgfedcba", "DP-A-B-C-D-E-F-G", ["--hex"],
                lambda text: on_code(text, C_SKIP, chain(c_binary("pgfedcba", "pabcdefg"),
                                                         c_hex("pgfedcba", "pabcdefg")))),
    FixtureCase("xc8_binary_only_keeps_hex", "seg7_xc8.c", "pgfedcba", "abcdefgp", [],
                lambda text: on_code(text, C_SKIP, c_binary("pgfedcba", "abcdefgp"))),
    FixtureCase("arduino_b_literals", "seg7_arduino.ino", "pgfedcba", "abcdefgh", [],
                lambda text: on_code(text, C_SKIP, arduino_binary("pgfedcba", "abcdefgp"))),
    FixtureCase("cp1251_comments_lone_cr_no_final_newline", "seg7_cp1251.asm", "pgfedcba",
                "PABCDEFG", [], asm("pgfedcba", "pabcdefg")),
    FixtureCase("decimal_initialiser", "seg7_dec.c", "pgfedcba", "abcdefgp", ["--dec"],
                c_decimal("pgfedcba", "abcdefgp")),
    FixtureCase("decimal_seven_segments_keep_bit_seven", "seg7_dec.c", "gfedcba", "abcdefg",
                ["--dec"], c_decimal("gfedcba", "abcdefg")),
]


def run_fixtures(cli):
    for case in FIXTURE_CASES:
        source = fixture(case.file)
        expected = case.expected(source)
        problems = []
        status, out, err = run(cli, ["--from", case.frm, "--to", case.to] + case.options,
                               stdin=source)
        if status != 0 or err:
            problems.append(f"exit status {status}, stderr {err!r}")
        if out != expected:
            for k, (a, b) in enumerate(zip(out.split(b"\n"), expected.split(b"\n"))):
                if a != b:
                    problems.append(f"line {k + 1}: {a!r}\n    expected {b!r}")
                    break
            else:
                problems.append(f"{len(out)} bytes, expected {len(expected)}")
        # The way back gives the original bytes.
        status, back, err = run(cli, ["--from", case.to, "--to", case.frm] + case.options,
                                stdin=out)
        if status != 0 or back != source:
            problems.append(f"the way back: status {status}, {err!r}, same bytes: {back == source}")
        # Fixtures are there to be changed, except where a case says they stay.
        if expected == source and case.name != "mpasm_seven_segments_leave_eight_digits":
            problems.append("the expected output equals the source")
        report(f"fixture_{case.name}", problems)


TO_ABC = ["--from", "pgfedcba", "--to", "abcdefgp"]

CASES = [
    Case("every_binary_form",
         TO_ABC,
         b"0b00000111 0B00000111 b'00000111' B'00000111' B00000111 %00000111 00000111b "
         b"00000111B 00000111\n",
         b"0b11100000 0B11100000 b'11100000' B'11100000' B11100000 %11100000 11100000b "
         b"11100000B 11100000\n"),
    Case("words_that_are_no_literal",
         TO_ABC,
         b"x00000111 00000111_2 0b000001110 b00000111 0b0000011 1.00000111 D'00000111' "
         b"$00000111 .00000111 00000111x\n",
         b"x00000111 00000111_2 0b000001110 b00000111 0b0000011 1.00000111 D'00000111' "
         b"$00000111 .00000111 00000111x\n"),
    Case("window_label_lines_and_cyrillic_neighbours",
         TO_ABC,
         "Например, 00000111\nНапример,00000111\nЯ00000111\n".encode(),
         "Например, 11100000\nНапример,11100000\nЯ00000111\n".encode()),
    Case("comments_strings_and_character_constants_stay",
         TO_ABC,
         b"0b00000111 ; 0b00000111\n0b00000111 // 0b00000111\n/* 0b00000111\n0b00000111 */ "
         b"0b00000111 \"0b00000111\" '0' 0b00000111\n",
         b"0b11100000 ; 0b00000111\n0b11100000 // 0b00000111\n/* 0b00000111\n0b00000111 */ "
         b"0b11100000 \"0b00000111\" '0' 0b11100000\n"),
    Case("an_apostrophe_in_text_is_no_constant",
         TO_ABC, b"it's 00000111\n", b"it's 11100000\n"),
    Case("hex_untouched_without_hex",
         TO_ABC, b"0x07 07h H'07' $07 7\n", b"0x07 07h H'07' $07 7\n"),
    Case("hex_forms_keep_form_and_case",
         TO_ABC + ["--hex"],
         b"0x07 0X07 0x3f 0x3F 0x3Fu 07h 07H 0E0h 0e0h H'07' h'3f' $07 $3f 0x007 0x7 7h\n",
         b"0xE0 0XE0 0xfc 0xFC 0xFCu 0E0h 0E0H 07h 07h H'E0' h'fc' $E0 $fc 0x007 0x7 7h\n"),
    Case("hex_suffix_needs_a_digit_first",
         TO_ABC + ["--hex"], b"retlw 3Fh\nretlw FCh\nretlw 0FCh\n",
         b"retlw 0FCh\nretlw FCh\nretlw 3Fh\n"),
    Case("decimal_only_as_initialiser_items",
         TO_ABC + ["--dec"],
         b"{ 7, 7 ,\n7 }\n{7}\n{ 07, 7 + 1, 256, [1] = 7, -7 }\nx = 7;\n",
         b"{ 224, 224 ,\n224 }\n{224}\n{ 07, 7 + 1, 256, [1] = 7, -7 }\nx = 7;\n"),
    Case("decimal_braces_in_comments_and_strings_do_not_count",
         TO_ABC + ["--dec"],
         b"/* { */ x = 7, 7;\n\"{\" , 7\n'{' , 7\n",
         b"/* { */ x = 7, 7;\n\"{\" , 7\n'{' , 7\n"),
    Case("seven_segments_keep_the_eighth_bit",
         ["--from", "gfedcba", "--to", "abcdefg", "--hex"],
         b"0x87 0x07 0000111 00000111\n", b"0xF0 0x70 1110000 00000111\n"),
    Case("invert",
         TO_ABC + ["--invert", "--hex"], b"b'00000111' 0x07\n", b"b'00011111' 0x1F\n"),
    Case("dp_h_case_and_separators",
         ["--from", "DP-G-F-E-D-C-B-A", "--to", "a_b_c_d_e_f_g_h"], b"%00000111\n",
         b"%11100000\n"),
    Case("dp_without_separators_where_d_is_named_too",
         ["--from", "dpgfedcba", "--to", "ABCDEFGDP"], b"10000001\n", b"10000001\n"),
    Case("match_limits_lines",
         TO_ABC + ["--match", "retlw"],
         b"\tmovlw b'00000111'\r\n\tretlw b'00000111'\r\n\tRETLW b'00000111'",
         b"\tmovlw b'00000111'\r\n\tretlw b'11100000'\r\n\tRETLW b'00000111'"),
    # A byte order mark starts the input and no word; elsewhere its bytes are letters.
    Case("byte_order_mark_at_the_start_only",
         TO_ABC, b"\xef\xbb\xbf00000111\n\xef\xbb\xbf00000111",
         b"\xef\xbb\xbf11100000\n\xef\xbb\xbf00000111"),
    Case("byte_order_mark_at_the_start_with_match",
         TO_ABC + ["--match", "retlw"], b"\xef\xbb\xbfretlw 00000111\r\nretlw 00000111",
         b"\xef\xbb\xbfretlw 11100000\r\nretlw 11100000"),
    Case("empty_input", TO_ABC, b"", b""),
    Case("verbose_summary",
         TO_ABC + ["--verbose"], b"00000111 00000111\n11111111\n00000111\n",
         b"11100000 11100000\n11111111\n11100000\n",
         ["standard input: 3 literals changed on 2 lines"]),
    Case("check_would_change", TO_ABC + ["--check"], b"b'00000111'\n", b"",
         ["standard input: 1 literal would change on 1 line"], 1),
    Case("check_nothing_to_change", TO_ABC + ["--check"], b"b'11111111'\nretlw 7\n", b"", [], 0),
    # Usage errors, each naming what is wrong.
    Case("error_unknown_letter", ["--from", "abcdefgx", "--to", "abcdefgp"], stderr=[
        '--from "abcdefgx": "x" is no segment'], status=2),
    Case("error_literal_written_as_order", ["--from", "0bpgfedcba", "--to", "abcdefgp"],
         stderr=['"0" is no segment'], status=2),
    Case("error_twice", ["--from", "abcdefgp", "--to", "abcdefga"],
         stderr=['--to "abcdefga": segment a is named twice'], status=2),
    Case("error_h_and_p_are_one_segment", ["--from", "abcdefhp", "--to", "abcdefgp"],
         stderr=["segment p is named twice"], status=2),
    Case("error_different_segments", ["--from", "abcdefg", "--to", "abcdefgp"],
         stderr=["--from lacks segment p, which --to names"], status=2),
    Case("error_empty_order", ["--from", "", "--to", "abc"], stderr=["names no segment"],
         status=2),
    Case("error_order_missing", ["--from", "abc"], stderr=["--to is required"], status=2),
    Case("error_bad_regex", TO_ABC + ["--match", "("], stderr=["not a regular expression"],
         status=2),
    Case("error_backup_without_in_place", TO_ABC + ["--backup", ".orig", "f"],
         stderr=["--backup needs -i"], status=2),
    Case("error_in_place_without_files", TO_ABC + ["-i"], stderr=["-i needs the files"],
         status=2),
    Case("error_in_place_standard_input", TO_ABC + ["-i", "-"],
         stderr=["-i rewrites files, not standard input"], status=2),
    Case("error_missing_file", TO_ABC + ["no-such-file"], stderr=["cannot open no-such-file"],
         status=1),
]


def run_cases(cli):
    for case in CASES:
        with tempfile.TemporaryDirectory() as work:
            status, out, err = run(cli, case.args, stdin=case.stdin, cwd=work)
        problems = []
        if status != case.status:
            problems.append(f"exit status {status}, expected {case.status}")
        if out != case.stdout:
            problems.append(f"stdout {out!r}\n    expected {case.stdout!r}")
        for fragment in case.stderr:
            if fragment not in err:
                problems.append(f"stderr lacks {fragment!r}: {err!r}")
        if not case.stderr and err:
            problems.append(f"unexpected stderr {err!r}")
        report(f"case_{case.name}", problems)


def write(path, data, mode=None):
    with open(path, "wb") as f:
        f.write(data)
    if mode is not None:
        os.chmod(path, mode)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def limit_file_size(size):
    def apply():
        resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
        # A write past the limit then fails with EFBIG instead of killing the process.
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)

    return apply


def run_files(cli):
    source = fixture("seg7_mpasm.asm")
    expected = asm("pgfedcba", "abcdefgp")(source)
    plain = b"no literal here\n"

    with tempfile.TemporaryDirectory() as work:
        font, other, untouched = (os.path.join(work, n) for n in ("font.asm", "b.asm", "c.txt"))
        write(font, source, 0o640)
        write(other, source)
        write(untouched, plain, 0o600)
        os.utime(untouched, (1_000_000_000, 1_000_000_000))
        status, out, err = run(cli, TO_ABC + ["-i", "--backup", ".orig", "--verbose", "font.asm",
                                              "b.asm", "c.txt"], cwd=work)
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
        # The fixture holds one literal on each line that changes.
        lines = sum(a != b for a, b in zip(source.split(b"\n"), expected.split(b"\n")))
        if f"2 of 3 files, {2 * lines} lines and {2 * lines} literals changed" not in err:
            problems.append(f"summary: {err!r}")
        leftovers = sorted(set(os.listdir(work)) - {"font.asm", "b.asm", "c.txt", "font.asm.orig",
                                                     "b.asm.orig"})
        if leftovers:
            problems.append(f"left in the folder: {leftovers}")
        report("in_place_backup_mode_and_untouched_file", problems)

        # Once more through a symbolic link: the link stays, the file it names changes, and
        # the backup takes the name given, replacing an older one there.
        link = os.path.join(work, "link.asm")
        os.symlink("font.asm", link)
        write(link + ".orig", b"an older backup\n")
        status, _, err = run(cli, ["--from", "abcdefgp", "--to", "pgfedcba", "-i", "--backup",
                                   ".orig", "link.asm"], cwd=work)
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

        status, _, err = run(cli, TO_ABC + ["-i", "font.asm", "link.asm"], cwd=work)
        report("in_place_one_file_named_twice",
               [] if status == 2 and "given twice" in err and read(font) == source
               else [f"status {status}, {err!r}"])

        # The name reaches the program as UTF-8 on Linux and as UTF-16 on Windows.
        named = os.path.join(work, "Шрифт 7.asm")
        write(named, source)
        status, out, err = run(cli, TO_ABC + ["Шрифт 7.asm"], cwd=work)
        problems = [] if status == 0 and out == expected else [f"status {status}, {err!r}"]
        status, _, err = run(cli, TO_ABC + ["-i", "--backup", ".orig", "Шрифт 7.asm"], cwd=work)
        if status != 0 or read(named) != expected or read(named + ".orig") != source:
            problems.append(f"in place: status {status}, {err!r}")
        report("file_with_cyrillic_name", problems)

        # Writing stops at a file size limit, as on a full disk.
        status, _, err = run(cli, TO_ABC + ["-i", "font.asm"], cwd=work,
                             preexec=limit_file_size(len(source) // 2))
        problems = []
        if status != 1 or "cannot write font.asm" not in err:
            problems.append(f"exit status {status}, stderr {err!r}")
        if read(font) != source:
            problems.append("the original changed")
        if any(n.startswith(".font.asm.") for n in os.listdir(work)):
            problems.append(f"a temporary file is left: {os.listdir(work)}")
        report("in_place_write_failure_keeps_the_original", problems)

        status, _, err = run(cli, TO_ABC + ["-i", "."], cwd=work)
        report("in_place_on_a_folder", [] if status == 1 and "not a regular file" in err
               else [f"status {status}, {err!r}"])

        status, _, err = run(cli, TO_ABC + ["--check", "-i", "font.asm"], cwd=work)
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
                done = subprocess.run(program(cli) + ["remap"] + TO_ABC + ["font.asm"],
                                      stdout=target, stderr=subprocess.PIPE, cwd=work,
                                      env=clean_env(), timeout=60)
            report("output_onto_an_input_refused",
                   [] if done.returncode == 1 and b"standard output too" in done.stderr
                   and read(font) == source else [f"status {done.returncode}, {done.stderr!r}"])

        # A full disk under standard output is a failure, whatever the size of the output.
        for name in ("font.asm", "c.txt"):
            with open("/dev/full", "wb") as full:
                done = subprocess.run(program(cli) + ["remap"] + TO_ABC + [name], stdout=full,
                                      stderr=subprocess.PIPE, cwd=work, env=clean_env(),
                                      timeout=60)
            report(f"full_standard_output_{name}",
                   [] if done.returncode == 1 and b"cannot write standard output" in done.stderr
                   else [f"status {done.returncode}, {done.stderr!r}"])

        # Several files go to standard output one after the other.
        status, out, err = run(cli, TO_ABC + ["font.asm", "c.txt", "font.asm"], cwd=work)
        report("files_to_standard_output_in_turn",
               [] if status == 0 and out == expected + plain + expected
               else [f"status {status}, {err!r}"])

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
            status, _, err = run(cli, TO_ABC + ["-i", font])
        finally:
            os.chmod(folder, 0o755)
        report("in_place_read_only_folder",
               [] if status == 1 and read(font) == source and "cannot write a file beside" in err
               else [f"status {status}, {err!r}"])


# A streaming run needs a few megabytes; one that held its input would need many more.
DATA_LIMIT = 16 * 1024 * 1024


def run_stream(cli):
    def limit():
        resource.setrlimit(resource.RLIMIT_DATA, (DATA_LIMIT, DATA_LIMIT))

    with tempfile.TemporaryDirectory() as work:
        block = b"".join(b"\tretlw\tb'%s' ; %d\r\n" % (format(v, "08b").encode(), v)
                         for v in range(256))
        expected_block = b"".join(
            b"\tretlw\tb'%s' ; %d\r\n" % (bits(remap_value(v, "pgfedcba", "abcdefgp"), 8), v)
            for v in range(256))
        repeat = 48 * 1024 * 1024 // len(block)
        long_line = b"0b00000111, " * (4 * 1024 * 1024)
        for name, data, expected, args in (
            ("stream_large_table", block * repeat, expected_block * repeat, []),
            ("stream_long_line_without_newline", long_line, b"0b11100000, " * (4 * 1024 * 1024),
             ["--hex"]),
        ):
            source = os.path.join(work, "in")
            target = os.path.join(work, "out")
            write(source, data)
            with open(source, "rb") as fin, open(target, "wb") as fout:
                done = subprocess.run(program(cli) + ["remap"] + TO_ABC + args, stdin=fin,
                                      stdout=fout, stderr=subprocess.PIPE, env=clean_env(),
                                      # Wine reserves far more than the limit before the
                                      # program starts.
                                      preexec_fn=None if WINE else limit,
                                      timeout=300)
            same = read(target) == expected
            report(name, [] if done.returncode == 0 and same
                   else [f"status {done.returncode}, {done.stderr!r}, output right: {same}"])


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
    with tempfile.TemporaryDirectory() as work:
        write(os.path.join(work, "Makefile"), rule)
        write(os.path.join(work, "seg7.asm"), source)
        done = subprocess.run([make, "-s", f"DISPCODE_CLI={shlex.join(program(cli))}",
                               "seg7_anode.asm"], cwd=work,
                              capture_output=True, env=clean_env(), timeout=60)
        problems = []
        if done.returncode != 0:
            problems.append(f"make failed: {done.stderr!r}")
        elif read(os.path.join(work, "seg7_anode.asm")) != \
                asm("pgfedcba", "abcdefgp", invert=True, match=rb"retlw")(source):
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
        left = sorted(name for name in os.listdir(work) if name.startswith("seg7_anode"))
        if left:
            problems.append(f"the failed run leaves {left}")
        # POSIX opens the folder and fails to read it; Windows fails to open it.
        if b"seg7.asm: Is a directory" not in done.stderr:
            problems.append(f"stderr {done.stderr!r}")
        report("makefile_rule_stops_on_failure", problems)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("suite", choices=["fixtures", "cases", "files", "stream", "makefile"])
    args = parser.parse_args()
    args.cli = os.path.abspath(args.cli)
    {"fixtures": run_fixtures, "cases": run_cases, "files": run_files,
     "stream": run_stream, "makefile": run_makefile}[args.suite](args.cli)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
