#!/usr/bin/env python3
"""Runs dispcode-cli font as a process and checks every byte it writes.

Suites:
  cases     short command lines with the expected output worked out by hand: each format,
            --radix, --name, --invert, --ascii, --blank and its warnings, --encoding, and the
            refusals with their exit status
  model     many orders, polarities, formats and radixes against a second implementation
            written here, which takes its glyphs from the table drawn in README.md; the
            characters that the drawing holds are exactly those that the program takes
  pipes     font --format lines into reorder, font --format c into remap --lang c, and the
            assembler formats into remap --lang asm, each against font for the new order
  makefile  the README's Makefile rule (font.mk), run by make
"""

import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

from harness import (WINE, Case, captured, case_problems, clean_env, exit_status, program, read,
                     report, run_case, write)

HERE = os.path.dirname(os.path.abspath(__file__))
README = os.path.join(HERE, "..", "..", "README.md")
DEGREE = "\u00b0"


def run(cli, args, stdin=b""):
    done = captured(program(cli) + ["font"] + args, input=stdin, env=clean_env(), timeout=60)
    return done.returncode, done.stdout, done.stderr.decode("utf-8", "replace")


# ---------------------------------------------------------------------------------------------
# The second implementation: the glyphs as the README draws them, and the formats as the
# README and --help describe them.


def readme_glyphs():
    """Character -> the set of segment letters it lights, read from the drawing in README.md:
    blocks of four lines (the characters, then the three rows of bars), one cell of three
    columns and a space for each character. The space is all segments off."""
    with open(README, encoding="utf-8") as f:
        text = f.read()
    start = text.index("The glyphs, drawn as they light")
    block = text[text.index("```\n", start) + 4:]
    block = block[:block.index("```")]
    glyphs = {" ": set()}
    lines = block.split("\n")
    k = 0
    while k < len(lines):
        if not lines[k].strip():
            k += 1
            continue
        labels, top, middle, bottom = (line.ljust(80) for line in lines[k:k + 4])
        for cell in range(0, len(labels.rstrip()), 4):
            c = labels[cell + 1]
            lit = set()
            for letter, row, column, mark in [("a", top, 1, "_"), ("f", middle, 0, "|"),
                                              ("g", middle, 1, "_"), ("b", middle, 2, "|"),
                                              ("e", bottom, 0, "|"), ("d", bottom, 1, "_"),
                                              ("c", bottom, 2, "|")]:
                if row[cell + column] == mark:
                    lit.add(letter)
            glyphs[c] = lit
        k += 4
    return glyphs


GLYPHS = readme_glyphs()

# An order as written -> its segments, most significant first, worked out by hand.
ORDERS = {
    "pgfedcba": "pgfedcba",
    "abcdefgp": "abcdefgp",
    "DP-A-B-C-D-E-F-G": "pabcdefg",
    "HGFEDCBA": "pgfedcba",
    "gfedcba": "gfedcba",
    "abcdefg": "abcdefg",
    "cbapgfed": "cbapgfed",
    "g_f_e_d_c_b_a_dp": "gfedcbap",
}


def name(c):
    code = ord(c)
    if c == "\\":
        return "'\\\\'"
    if c == "'":
        return "'\\''"
    if code < 0x20 or code == 0x7F:
        return "'\\x%02X'" % code
    return f"'{c}'"


def bits(c, segments, invert):
    lit = GLYPHS.get(c, set())
    return "".join("1" if (s in lit) != invert else "0" for s in segments)


def model(order, chars, fmt="c", radix="bin", invert=False, array="font"):
    """What the program writes for these options, as text."""
    segments = ORDERS[order]
    out = []
    if fmt == "c":
        out.append(f"const unsigned char {array}[] = {{")
    elif fmt == "arduino":
        out.append(f"const byte {array}[] = {{")
    elif fmt == "lines":
        out.append(" " * 7 + segments)
    for c in chars:
        b = bits(c, segments, invert)
        value = "0x%02X" % int(b, 2)
        if fmt == "c":
            out.append(f"    {value if radix == 'hex' else '0b' + b}, /* {name(c)} */")
        elif fmt == "arduino":
            out.append(f"    B{b}, // {name(c)}")
        elif fmt == "lines":
            out.append(name(c).ljust(7) + b)
        else:
            operand = value if radix == "hex" else f"b'{b}'"
            out.append(f"\t{fmt} {operand} ; {name(c)}")
    if fmt in ("c", "arduino"):
        out.append("};")
    return "".join(line + "\n" for line in out)


def model_ascii(order, **options):
    return model(order, [chr(k) for k in range(128)], **options)


# ---------------------------------------------------------------------------------------------
# The cases


def u(text):
    return text.encode("utf-8")


CASES = [
    Case("c_binary", ["--order", "pgfedcba", "--chars", "01"],
         stdout=b"const unsigned char font[] = {\n    0b00111111, /* '0' */\n"
                b"    0b00000110, /* '1' */\n};\n"),
    Case("c_hex_named", ["--order", "abcdefgp", "--chars", "E", "--radix", "hex", "--name",
                         "seg7_font"],
         stdout=b"const unsigned char seg7_font[] = {\n    0x9E, /* 'E' */\n};\n"),
    Case("arduino_seven_bits_inverted", ["--order", "gfedcba", "--invert", "--chars", "8 ",
                                         "--format", "arduino"],
         stdout=b"const byte font[] = {\n    B0000000, // '8'\n    B1111111, // ' '\n};\n"),
    Case("retlw", ["--order", "DP-G-F-E-D-C-B-A", "--chars", "Hh", "--format", "retlw"],
         stdout=b"\tretlw b'01110110' ; 'H'\n\tretlw b'01110100' ; 'h'\n"),
    Case("dt_hex", ["--order", "pgfedcba", "--chars", "-_=", "--format", "dt", "--radix", "hex"],
         stdout=b"\tdt 0x40 ; '-'\n\tdt 0x08 ; '_'\n\tdt 0x48 ; '='\n"),
    Case("db_format_in_capitals", ["--order", "pgfedcba", "--chars", "?", "--format", "DB"],
         stdout=b"\tdb b'01010011' ; '?'\n"),
    Case("lines_with_degree", ["--order", "abcdefgp", "--chars", "2" + DEGREE, "--format",
                               "lines"],
         stdout=u("       abcdefgp\n'2'    11011010\n'" + DEGREE + "'    11000110\n")),
    Case("degree_in_cp1251", ["--order", "pgfedcba", "--chars", DEGREE, "--encoding", "cp1251",
                              "--format", "retlw"],
         stdout=b"\tretlw b'01100011' ; '\xb0'\n"),
    Case("repeated_characters", ["--order", "pgfedcba", "--chars", "11", "--format", "db"],
         stdout=b"\tdb b'00000110' ; '1'\n\tdb b'00000110' ; '1'\n"),
    Case("ascii_has_128_entries", ["--order", "pgfedcba", "--ascii", "--format", "db"],
         stdout=model_ascii("pgfedcba", fmt="db").encode()),
    Case("blank_warns_for_each", ["--order", "pgfedcba", "--chars", "xAz\u2192", "--blank",
                                  "--format", "db"],
         stdout=b"\tdb b'00000000' ; 'x'\n\tdb b'01110111' ; 'A'\n\tdb b'00000000' ; 'z'\n"
                b"\tdb b'00000000' ; U+2192\n",
         stderr=["--chars, column 1: \"x\" (U+0078) has no seven-segment glyph",
                 "--chars, column 3: \"z\" (U+007A) has no seven-segment glyph",
                 "--chars, column 4: \"\u2192\" (U+2192) has no seven-segment glyph"],
         warnings=3),
    Case("character_outside_windows_1251", ["--order", "pgfedcba", "--chars", "1\u2192"],
         status=1, stderr=["column 2: \"\u2192\" (U+2192) has no seven-segment glyph"]),
    Case("blank_inverted_is_all_segments_dark", ["--order", "pgfedcba", "--chars", "K",
                                                 "--blank", "--invert", "--format", "db"],
         stdout=b"\tdb b'11111111' ; 'K'\n", stderr=["\"K\" (U+004B)"], warnings=1),
    Case("no_glyph_is_refused_with_the_other_case", ["--order", "pgfedcba", "--chars", "12a"],
         status=1,
         stderr=["^dispcode-cli: --chars, column 3: \"a\" (U+0061) has no seven-segment glyph "
                 "(\"A\" has one)", "--blank"]),
    Case("euro_without_glyph", ["--order", "pgfedcba", "--chars", "1\u20ac\u2192"],
         status=1, stderr=["column 2: \"\u20ac\" (U+20AC) has no seven-segment glyph"]),
    Case("character_outside_windows_1251_blank", ["--order", "pgfedcba", "--chars", "\u2192-", "--blank", "--format", "db"],
         stdout=b"\tdb b'00000000' ; U+2192\n\tdb b'01000000' ; '-'\n", warnings=1, stderr=["column 1: \"\u2192\" (U+2192) has no seven-segment glyph"]),
    Case("cyrillic_without_glyph", ["--order", "pgfedcba", "--chars", "Ж"], status=1,
         stderr=["column 1: \"Ж\" (U+0416) has no seven-segment glyph"]),
    Case("chars_not_utf8", ["--order", "pgfedcba", "--chars", b"1\xff"],
         status=1, stderr=["--chars, column 2: not UTF-8"]),
    Case("order_lacks_a_bar", ["--order", "pfedcba", "--chars", "1"], status=2,
         stderr=["--order \"pfedcba\": segment g is missing",
                 "Run 'dispcode-cli font --help' for more information."]),
    Case("order_with_a_stranger", ["--order", "pgfedcbx", "--chars", "1"], status=2,
         stderr=["\"x\" is no segment"]),
    Case("order_is_required", ["--chars", "1"], status=2, stderr=["--order is required"]),
    Case("chars_or_ascii_needed", ["--order", "pgfedcba"], status=2,
         stderr=["--chars TEXT, or --ascii"]),
    Case("chars_and_ascii", ["--order", "pgfedcba", "--chars", "1", "--ascii"], status=2,
         stderr=["excludes"]),
    Case("empty_chars", ["--order", "pgfedcba", "--chars", ""], status=2,
         stderr=["--chars is empty"]),
    Case("blank_with_ascii", ["--order", "pgfedcba", "--ascii", "--blank"], status=2,
         stderr=["--blank is for --chars"]),
    Case("radix_for_arduino", ["--order", "pgfedcba", "--chars", "1", "--format", "arduino",
                               "--radix", "hex"], status=2, stderr=["--radix is for"]),
    Case("radix_for_lines", ["--order", "pgfedcba", "--chars", "1", "--format", "lines",
                             "--radix", "bin"], status=2, stderr=["--radix is for"]),
    Case("name_for_retlw", ["--order", "pgfedcba", "--chars", "1", "--format", "retlw",
                            "--name", "t"], status=2, stderr=["--name is for"]),
    Case("name_not_an_identifier", ["--order", "pgfedcba", "--chars", "1", "--name", "7seg"],
         status=2, stderr=["--name \"7seg\" must start with a letter"]),
    Case("unknown_format", ["--order", "pgfedcba", "--chars", "1", "--format", "hex"],
         status=2, stderr=["--format"]),
    Case("invert_takes_no_value", ["--order", "pgfedcba", "--chars", "1", "--invert=x"],
         status=2, stderr=["--invert takes no value"]),
]


def run_cases(cli):
    for case in CASES:
        # Windows hands a program its arguments as UTF-16, so no byte that is not UTF-8 can
        # reach it.
        if WINE and case.name == "chars_not_utf8":
            print(f"skip font_{case.name}: Windows arguments are always Unicode")
            continue
        status, stdout, stderr = run_case(cli, case, ["font"])
        problems = case_problems(case, status, stdout, stderr)
        report(f"font_{case.name}", problems)


def run_model(cli):
    chars = "".join(c for c in GLYPHS if c != " ") + " "
    problems = []
    for order in ORDERS:
        for invert in (False, True):
            for fmt, radixes in [("c", ["bin", "hex"]), ("arduino", [None]),
                                 ("retlw", ["bin", "hex"]), ("dt", ["bin", "hex"]),
                                 ("db", ["bin", "hex"]), ("lines", [None])]:
                for radix in radixes:
                    args = ["--order", order, "--chars", chars, "--format", fmt]
                    args += ["--invert"] if invert else []
                    args += ["--radix", radix] if radix else []
                    status, stdout, stderr = run(cli, args)
                    expected = model(order, chars, fmt, radix or "bin", invert).encode()
                    if status != 0 or stderr or stdout != expected:
                        problems.append(f"{shlex.join(args)}: status {status}, stderr {stderr!r}"
                                        f"\n    got      {stdout!r}\n    expected {expected!r}")
    report("font_every_glyph_in_every_order_format_and_polarity", problems)

    # The drawing holds exactly the characters that have a glyph: each of ASCII is taken
    # alone when drawn there, and refused when not.
    problems = []
    for code in range(1, 128):
        c = chr(code)
        status, _, stderr = run(cli, ["--order", "abcdefg", "--chars", c])
        if (status == 0) != (c in GLYPHS):
            problems.append(f"{name(c)}: status {status}, drawn {c in GLYPHS}, {stderr!r}")
    status, _, _ = run(cli, ["--order", "abcdefg", "--chars", DEGREE])
    if status != 0 or DEGREE not in GLYPHS:
        problems.append("the degree sign")
    report("font_readme_drawing_holds_exactly_the_glyphs", problems)

    problems = []
    for order in ("pgfedcba", "gfedcba"):
        for invert in (False, True):
            for fmt in ("c", "lines"):
                args = ["--order", order, "--ascii", "--format", fmt] + (["--invert"] if invert
                                                                         else [])
                status, stdout, stderr = run(cli, args)
                expected = model_ascii(order, fmt=fmt, invert=invert).encode()
                if status != 0 or stderr or stdout != expected:
                    problems.append(f"{shlex.join(args)}: status {status}, stderr {stderr!r}")
    report("font_ascii_tables", problems)


# The pairs of orders that the pipes go through, as `font` takes them and as `remap` takes
# them; the lines are reordered with the same letters under the seven-column label.
PIPE_ORDERS = [
    ("pgfedcba", "abcdefgp"),
    ("abcdefgp", "DP-A-B-C-D-E-F-G"),
    ("gfedcba", "abcdefg"),
    ("cbapgfed", "HGFEDCBA"),
]


def pipe(cli, first, second):
    """`first | second`, each a list of arguments of the program; status, output, stderr."""
    a = captured(program(cli) + first, env=clean_env(), timeout=60)
    b = captured(program(cli) + second, input=a.stdout, env=clean_env(), timeout=60)
    status = a.returncode or b.returncode
    return status, b.stdout, (a.stderr + b.stderr).decode("utf-8", "replace")


def run_pipes(cli):
    chars = "".join(c for c in GLYPHS)
    problems = []
    for source, target in PIPE_ORDERS:
        for invert in ([], ["--invert"]):
            head = ["font", "--order", source, "--chars", chars] + invert
            want = ["font", "--order", target, "--chars", chars] + invert
            new_order = " " * 7 + ORDERS[target]
            status, got, stderr = pipe(cli, head + ["--format", "lines"],
                                       ["reorder", "--to", new_order])
            _, expected, _ = pipe(cli, want + ["--format", "lines"], ["reorder", "--to", new_order])
            direct = captured(program(cli) + want + ["--format", "lines"],
                                    env=clean_env()).stdout
            if expected != direct.split(b"\n", 1)[1]:
                problems.append(f"{target}: reorder does not pass font's own lines through")
            if status != 0 or stderr or got != direct.split(b"\n", 1)[1]:
                problems.append(f"lines {source} -> {target} {invert}: status {status}, "
                                f"stderr {stderr!r}\n    got      {got!r}\n    expected {direct!r}")
            for fmt, lang, extra in [("c", "c", []), ("c", "c", ["--radix", "hex"]),
                                     ("retlw", "asm", []), ("dt", "asm", ["--radix", "hex"]),
                                     ("db", "asm", [])]:
                hex_option = ["--hex"] if extra else []
                status, got, stderr = pipe(
                    cli, head + ["--format", fmt] + extra,
                    ["remap", "--lang", lang, "--from", source, "--to", target] + hex_option)
                direct = captured(program(cli) + want + ["--format", fmt] + extra,
                                        env=clean_env()).stdout
                if status != 0 or stderr or got != direct:
                    problems.append(f"{fmt} {extra} {source} -> {target} {invert}: status "
                                    f"{status}, stderr {stderr!r}\n    got      {got!r}\n"
                                    f"    expected {direct!r}")
    report("font_pipes_into_reorder_and_remap_give_font_for_the_new_order", problems)


def run_makefile(cli):
    with open(os.path.join(HERE, "font.mk"), "rb") as f:
        rule = f.read()
    with open(README, "rb") as f:
        readme = f.read()
    shown = rule[rule.index(b"DISPCODE_CLI ?="):]
    report("font_makefile_rule_is_the_readmes",
           [] if shown in readme else ["README.md does not show the rule of font.mk"])
    make = shutil.which("make")
    if make is None:
        report("font_makefile_rule", ["make is not installed"])
        return
    command = f"DISPCODE_CLI={shlex.join(program(cli))}"
    with tempfile.TemporaryDirectory() as work:
        write(os.path.join(work, "Makefile"), rule)
        write(os.path.join(work, "main.asm"),
              b"; PORTB: RB7..RB0 = dp g f e d c b a\r\nSeg7Table:\r\n\taddwf\tPCL, f\r\n"
              b"#include \"seg7_font.inc\"\r\n")
        done = subprocess.run([make, "-s", command, "seg7_font.inc"], cwd=work,
                              capture_output=True, env=clean_env(), timeout=60)
        problems = []
        expected = model("pgfedcba", "0123456789AbCdEF-", "retlw").encode()
        if done.returncode != 0:
            problems.append(f"make failed: {done.stderr!r}")
        elif read(os.path.join(work, "seg7_font.inc")) != expected:
            problems.append(f"seg7_font.inc holds {read(os.path.join(work, 'seg7_font.inc'))!r}")
        report("font_makefile_rule_builds_the_table", problems)

        # Another wiring, given on make's command line, builds that table; a bad one stops make
        # and leaves no table behind.
        problems = []
        done = subprocess.run([make, "-s", "-B", command, "SEG7_ORDER=abcdefgp", "seg7_font.inc"],
                              cwd=work, capture_output=True, env=clean_env(), timeout=60)
        if done.returncode != 0 or read(os.path.join(work, "seg7_font.inc")) != model(
                "abcdefgp", "0123456789AbCdEF-", "retlw").encode():
            problems.append(f"the other wiring: status {done.returncode}, {done.stderr!r}")
        done = subprocess.run([make, "-s", "-B", command, "SEG7_ORDER=abcdefx", "seg7_font.inc"],
                              cwd=work, capture_output=True, env=clean_env(), timeout=60)
        if done.returncode == 0:
            problems.append("make succeeded with a bad order")
        if os.path.exists(os.path.join(work, "seg7_font.inc")):
            problems.append("the failed build leaves seg7_font.inc")
        if b"--order \"abcdefx\"" not in done.stderr:
            problems.append(f"stderr {done.stderr!r}")
        report("font_makefile_rule_follows_the_wiring_and_stops_on_a_bad_order", problems)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("suite", choices=["cases", "model", "pipes", "makefile"])
    args = parser.parse_args()
    cli = os.path.abspath(args.cli)
    {"cases": run_cases, "model": run_model, "pipes": run_pipes,
     "makefile": run_makefile}[args.suite](cli)
    return exit_status()


if __name__ == "__main__":
    sys.exit(main())
