#!/usr/bin/env python3
"""Runs dispcode-cli as a process and checks what it writes and how it exits.

Suites:
  cases     the table below: command line, standard input, expected standard output (exact),
            fragments of standard error, exit status
  stream    large inputs through reorder and lcd under a small heap limit: output size and
            content
  makefile  the README's Makefile rule, run by make

With DISPCODE_CLI_WINE naming a Wine wrapper (tests/cli/wine-run.sh), --cli is the Windows
build, run through that wrapper with the same expectations. Under Wine the stream suite runs
without its heap limit, which would hold Wine itself.
"""

import argparse
import os
import pty
import re
import resource
import shlex
import shutil
import subprocess
import sys
import tempfile
from dataclasses import dataclass, field


WINE = os.environ.get("DISPCODE_CLI_WINE") or None


def program(cli):
    """The command line that starts the program under test."""
    return [WINE, cli] if WINE else [cli]


def cp1251(text):
    return text.encode("cp1251")


@dataclass
class Case:
    name: str
    args: list
    stdin: bytes = b""
    stdout: bytes = b""
    stderr: list = field(default_factory=list)  # fragments, each must occur
    status: int = 0
    # Files written into the working directory before the run: name -> bytes.
    files: dict = field(default_factory=dict)


def u(text):
    return text.encode("utf-8")


PRIVET = u("dt 0xA8, 0x70, 0xB8, 0xB3, 0x65, 0xBF; Привет\n")
SIXTEEN = "0123456789ABCDEF"
SIXTEEN_LINE = (
    "dt 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, "
    "0x41, 0x42, 0x43, 0x44, 0x45, 0x46; 0123456789ABCDEF\n"
)
LABEL_ORDER = "Например, abcdefgp"
LABEL_NEW = "Например, pgfedcba"
INITIAL_LINES = u("Например, 11100000\nНапример, 01100000\n")
INITIAL_RESULT = u("Например, 00000111\nНапример, 00000110\n")

SEVEN = u(
    " ━━━━\n"
    "·    ┃\n"
    "·    ┃\n"
    " ····\n"
    "·    ┃\n"
    "·    ┃\n"
    " ····  ·\n"
    "lit: a b c\n"
)
ONE = u(
    " ····\n"
    "·    ┃\n"
    "·    ┃\n"
    " ····\n"
    "·    ┃\n"
    "·    ┃\n"
    " ····  ·\n"
    "lit: b c\n"
)
POINT_ONLY = u(
    " ····\n"
    "·    ·\n"
    "·    ·\n"
    " ····\n"
    "·    ·\n"
    "·    ·\n"
    " ····  ●\n"
    "lit: p\n"
)

CASES = [
    # lcd
    Case("lcd_privet", ["lcd", "Привет"], stdout=PRIVET),
    Case(
        "lcd_arguments_one_line_each",
        ["lcd", "A", "", ";", "Ёлка"],
        stdout=u("dt 0x41; A\ndt ; \ndt 0x3B; ;\ndt 0xA2, 0xBB, 0xBA, 0x61; Ёлка\n"),
    ),
    Case(
        "lcd_degree_sign_and_look_alikes_as_the_window_gives_them",
        ["lcd", "Щука 5°", "«Да» — 1"],
        stdout=u(
            "dt 0xE2, 0x79, 0xBA, 0x61, 0x20, 0x35, 0xEF; Щука 5°\n"
            "dt 0x22, 0xE0, 0x61, 0x22, 0x20, 0x2D, 0x20, 0x31; «Да» — 1\n"
        ),
    ),
    Case("lcd_sixteen_characters", ["lcd", "--max", "16", SIXTEEN], stdout=u(SIXTEEN_LINE)),
    Case(
        "lcd_backslash_braces_tilde_blank_comment_unchanged",
        ["lcd", "--", "a\\b{c}~"],
        stdout=u("dt 0x61, 0x20, 0x62, 0x20, 0x63, 0x20, 0x20; a\\b{c}~\n"),
    ),
    Case("lcd_stdin_lines", ["lcd"], stdin=u("Привет\n"), stdout=PRIVET),
    Case(
        "lcd_stdin_crlf_read_lf_written",
        ["lcd"],
        stdin=u("ЖКИ\r\nA\r\n"),
        stdout=u("dt 0xA3, 0x4B, 0xA5; ЖКИ\ndt 0x41; A\n"),
    ),
    Case(
        "lcd_stdin_empty_line_inside_counts_last_line_without_lf_counts",
        ["lcd"],
        stdin=u("A\n\nB"),
        stdout=u("dt 0x41; A\ndt ; \ndt 0x42; B\n"),
    ),
    Case("lcd_stdin_empty_gives_nothing", ["lcd"], stdin=b"", stdout=b""),
    Case(
        "lcd_stdin_byte_order_mark_skipped", ["lcd"], stdin=u("\ufeffПривет\r\n"), stdout=PRIVET
    ),
    # Only the mark that starts the input is skipped; further on it is a character like any
    # other, and one that Windows-1251 lacks.
    Case(
        "lcd_stdin_byte_order_mark_on_line_2_is_a_character",
        ["lcd"],
        stdin=u("\ufeffA\n\ufeffB\n"),
        stdout=u("dt 0x41; A\n"),
        stderr=["line 2, column 1:", "(U+FEFF) is not in Windows-1251"],
        status=1,
    ),
    Case(
        "reorder_byte_order_mark_on_line_2_is_a_character",
        ["reorder", "--from", "abcdefgp", "--to", "pgfedcba"],
        stdin=u("\ufeff11100000\r\n\ufeff01100000\r\n"),
        stdout=u("00000111\n"),
        stderr=["line 2, column 1:", "(U+FEFF) is not in Windows-1251"],
        status=1,
    ),
    Case(
        "lcd_encoding_cp1251_comment",
        ["lcd", "--encoding", "cp1251", "Привет"],
        stdout=cp1251("dt 0xA8, 0x70, 0xB8, 0xB3, 0x65, 0xBF; Привет\n"),
    ),
    Case(
        "lcd_encoding_is_case_blind",
        ["lcd", "--encoding", "CP1251", "Ж"],
        stdout=cp1251("dt 0xA3; Ж\n"),
    ),
    Case(
        "lcd_max_refuses_longer_line_after_complete_lines",
        ["lcd", "--max", "16"],
        stdin=u(SIXTEEN + "\n" + SIXTEEN + "G\nA\n"),
        stdout=u(SIXTEEN_LINE),
        stderr=["dispcode-cli: line 2, column 17: ", "17 characters, more than --max 16"],
        status=1,
    ),
    Case(
        "lcd_max_counts_cyrillic_as_one",
        ["lcd", "--max", "6", "Привет", "Приветы"],
        stdout=PRIVET,
        stderr=["dispcode-cli: argument 2, column 7: "],
        status=1,
    ),
    Case(
        "lcd_invalid_utf8_named_by_line_and_character_column",
        ["lcd"],
        stdin=b"ok\r\n" + u("Пр") + b"\xffx\n",
        stdout=b"dt 0x6F, 0x6B; ok\n",
        stderr=["dispcode-cli: line 2, column 3: not UTF-8 (byte 0xFF)"],
        status=1,
    ),
    Case(
        "lcd_overlong_utf8_refused",
        ["lcd"],
        stdin=b"\xc0\xaf\n",
        stderr=["line 1, column 1: not UTF-8 (byte 0xC0)"],
        status=1,
    ),
    Case(
        "lcd_utf8_cut_short_at_line_end",
        ["lcd"],
        stdin=b"ab\xd0\n",
        stderr=["line 1, column 3: not UTF-8"],
        status=1,
    ),
    Case(
        "lcd_character_outside_cp1251",
        ["lcd"],
        stdin=u("Привет ✓\n"),
        stderr=['line 1, column 8: character "✓" (U+2713) is not in Windows-1251'],
        status=1,
    ),
    Case(
        "lcd_character_outside_cp1251_in_argument",
        ["lcd", "ok", "日本"],
        stdout=b"dt 0x6F, 0x6B; ok\n",
        stderr=["argument 2, column 1: ", "U+65E5"],
        status=1,
    ),
    Case(
        "lcd_line_break_in_argument_refused",
        ["lcd", "ok", "Пр\nA"],
        stdout=b"dt 0x6F, 0x6B; ok\n",
        stderr=["argument 2, column 3: a line break (LF)"],
        status=1,
    ),
    Case(
        "lcd_lone_cr_inside_line_refused",
        ["lcd"],
        stdin=b"a\rb\r\n",
        stderr=["line 1, column 2: a line break (CR)"],
        status=1,
    ),
    Case("lcd_max_zero_is_usage", ["lcd", "--max", "0", "A"], stderr=["--max"], status=2),
    Case("lcd_max_not_a_number_is_usage", ["lcd", "--max", "x", "A"], stderr=["--max"], status=2),
    Case(
        "lcd_unknown_encoding",
        ["lcd", "--encoding", "koi8-r", "A"],
        stderr=["--encoding"],
        status=2,
    ),
    Case("lcd_unknown_option", ["lcd", "--bogus", "A"], stderr=["--bogus"], status=2),
    # reorder
    Case(
        "reorder_initial_example",
        ["reorder", "--from", LABEL_ORDER, "--to", LABEL_NEW],
        stdin=INITIAL_LINES,
        stdout=INITIAL_RESULT,
    ),
    Case(
        "reorder_order_line_at_top_is_adopted",
        ["reorder", "--to", LABEL_NEW],
        stdin=u(LABEL_ORDER + "\n") + INITIAL_LINES,
        stdout=INITIAL_RESULT,
    ),
    Case(
        # The last order line of the run wins over the earlier one and over --from.
        "reorder_run_of_order_lines_last_wins",
        ["reorder", "--from", "abcdefgp", "--to", "abcdefgp"],
        stdin=b"abcdefgp\npgfedcba\n11100000\n",
        stdout=b"00000111\n",
    ),
    Case(
        "reorder_order_line_below_a_pattern_is_a_pattern",
        ["reorder", "--from", "abcdefgp", "--to", "pgfedcba"],
        stdin=b"11100000\nabcdefgp\n",
        stdout=b"00000111\npgfedcba\n",
    ),
    Case(
        "reorder_crlf_empty_line_kept_final_line_break_adds_nothing",
        ["reorder", "--from", "abcdefgp", "--to", "pgfedcba"],
        stdin=b"11100000\r\n\r\n",
        stdout=b"00000111\n\n",
    ),
    Case(
        "reorder_empty_line_ends_the_order_run",
        ["reorder", "--to", "pgfedcba"],
        stdin=b"abcdefgp\n\nabcdefgp\n11100000\n",
        stdout=b"\npgfedcba\n00000111\n",
    ),
    Case(
        "reorder_labelled_lines_under_unlabelled_orders",
        ["reorder", "--from", "abcdefgp", "--to", "pgfedcba"],
        stdin=u("Например, 11100000\n"),
        stdout=u("ремирпаН\n"),
    ),
    Case(
        "reorder_letter_missing_from_current_order_shows",
        ["reorder", "--from", "abcdefgp", "--to", "xgfedcba"],
        stdin=b"11100000\n",
        stdout=b"?0000111\n",
    ),
    Case(
        "reorder_invert",
        ["reorder", "--from", "abcdefgp", "--to", "pgfedcba", "--invert"],
        stdin=b"11100000\n01100000\n",
        stdout=b"11111000\n11111001\n",
    ),
    Case(
        "reorder_invert_leaves_label_alone",
        ["reorder", "--to", LABEL_NEW, "--invert"],
        stdin=u(LABEL_ORDER + "\n") + INITIAL_LINES,
        stdout=u("Например, 11111000\nНапример, 11111001\n"),
    ),
    Case(
        # Upper-case letters are no segments: their position keeps the line's own flag.
        "reorder_invert_flips_letter_positions_only",
        ["reorder", "--from", "abcdefgp", "--to", "Pgfedcba", "--invert"],
        stdin=b"11100000\n",
        stdout=b"11111000\n",
    ),
    Case(
        "reorder_invert_leaves_non_flags",
        ["reorder", "--from", "abcdefgp", "--to", "xgfedcba", "--invert"],
        stdin=b"11x00000\n",
        stdout=b"?1111x00\n",
    ),
    Case(
        "reorder_file_argument",
        ["reorder", "--to", "pgfedcba", "font.txt"],
        files={"font.txt": b"abcdefgp\r\n11100000\r\n01100000"},
        stdout=b"00000111\n00000110\n",
    ),
    Case(
        # The name reaches the program as UTF-8 on Linux and as UTF-16 on Windows.
        "reorder_file_with_cyrillic_name",
        ["reorder", "--to", "pgfedcba", "Шрифт 7.txt"],
        files={"Шрифт 7.txt": b"abcdefgp\r\n11100000\r\n"},
        stdout=b"00000111\n",
    ),
    Case(
        "reorder_dash_reads_stdin",
        ["reorder", "--from", "abcdefgp", "--to", "pgfedcba", "-"],
        stdin=b"11100000\n",
        stdout=b"00000111\n",
    ),
    Case(
        "reorder_missing_order",
        ["reorder", "--to", "pgfedcba"],
        stdin=b"11100000\n",
        stderr=["dispcode-cli: line 1, column 1: no current order", "--from"],
        status=1,
    ),
    Case(
        "reorder_missing_order_after_order_free_top_line",
        ["reorder", "--to", "pgfedcba"],
        stdin=b"\nabcdefgp\n",
        stderr=["line 1, column 1: no current order"],
        status=1,
    ),
    Case(
        "reorder_only_order_lines_give_nothing", ["reorder", "--to", "gfedcba"], stdin=b"abcdefg\n"
    ),
    Case(
        "reorder_invalid_utf8_stops_before_its_line",
        ["reorder", "--from", "abcdefgp", "--to", "pgfedcba"],
        stdin=b"11100000\n0110\xe2\x82\n11111111\n",
        stdout=b"00000111\n",
        stderr=["dispcode-cli: line 2, column 5: not UTF-8"],
        status=1,
    ),
    Case(
        "reorder_character_outside_cp1251",
        ["reorder", "--from", "abcdefgp", "--to", "pgfedcba"],
        stdin=u("11100000 €\n11100000 ☺\n"),
        stdout=u("00000111\n"),
        stderr=['line 2, column 10: character "☺"'],
        status=1,
    ),
    Case(
        "reorder_file_cannot_be_opened",
        ["reorder", "--to", "pgfedcba", "no-such-file.txt"],
        stderr=["dispcode-cli: cannot open no-such-file.txt"],
        status=1,
    ),
    Case(
        "reorder_needs_to", ["reorder", "--from", "abcdefgp"], stderr=["--to is required"], status=2
    ),
    Case(
        "reorder_order_outside_cp1251_is_usage",
        ["reorder", "--to", "abc✓"],
        stderr=["dispcode-cli: --to, column 4: "],
        status=2,
    ),
    Case(
        "reorder_unknown_option",
        ["reorder", "--to", "pgfedcba", "--bogus"],
        stderr=["--bogus", "dispcode-cli reorder --help"],
        status=2,
    ),
    Case(
        "reorder_two_files",
        ["reorder", "--to", "x", "a", "b"],
        stderr=["not expected: b"],
        status=2,
    ),
    # show
    Case("show_seven", ["show", "--order", "abcdefgp", "11100000"], stdout=SEVEN),
    Case(
        "show_labelled_one", ["show", "--order", LABEL_ORDER, "Например, 01100000"], stdout=ONE
    ),
    Case("show_h_is_the_point", ["show", "--order", "abcdefgh", "00000001"], stdout=POINT_ONLY),
    Case("show_short_line", ["show", "--order", "abcdefgp", "111"], stdout=SEVEN),
    Case(
        "show_upper_case_order_lights_nothing",
        ["show", "--order", "ABCDEFGP", "11111111"],
        stdout=POINT_ONLY.replace("●".encode(), "·".encode()).replace(b"lit: p", b"lit: none"),
    ),
    Case("show_needs_order", ["show", "11100000"], stderr=["--order is required"], status=2),
    Case("show_needs_line", ["show", "--order", "abcdefgp"], stderr=["LINE is required"], status=2),
    Case(
        "show_line_outside_cp1251",
        ["show", "--order", "abcdefgp", "111✓"],
        stderr=["dispcode-cli: LINE, column 4: "],
        status=1,
    ),
    # the program
    Case("no_command", [], stderr=["A subcommand is required"], status=2),
    Case("unknown_command", ["frobnicate"], stderr=['unknown command "frobnicate"'], status=2),
    Case("help", ["--help"], stdout=None, status=0),
    Case("reorder_help", ["reorder", "--help"], stdout=None, status=0),
]

# Help texts are checked by fragment only.
HELP_FRAGMENTS = {
    "help": [b"Usage: dispcode-cli", b"lcd", b"reorder", b"show", b"--version"],
    "reorder_help": [b"Usage: dispcode-cli reorder", b"--to", b"--from", b"--invert"],
}


def clean_env():
    env = dict(os.environ)
    env.pop("NO_COLOR", None)
    env["LC_ALL"] = "C"
    return env


def run_cases(cli, version):
    cases = list(CASES)
    cases.append(Case("version", ["--version"], stdout=f"dispcode-cli {version}\n".encode()))
    failures = 0
    for case in cases:
        with tempfile.TemporaryDirectory() as work:
            for name, data in case.files.items():
                with open(os.path.join(work, name), "wb") as f:
                    f.write(data)
            done = subprocess.run(
                program(cli) + case.args,
                input=case.stdin,
                capture_output=True,
                cwd=work,
                env=clean_env(),
                timeout=30,
            )
        problems = []
        if done.returncode != case.status:
            problems.append(f"exit status {done.returncode}, expected {case.status}")
        if case.stdout is None:
            for fragment in HELP_FRAGMENTS[case.name]:
                if fragment not in done.stdout:
                    problems.append(f"stdout lacks {fragment!r}")
        elif done.stdout != case.stdout:
            problems.append(f"stdout {done.stdout!r}\n    expected {case.stdout!r}")
        stderr = done.stderr.decode("utf-8", "replace")
        for fragment in case.stderr:
            if fragment not in stderr:
                problems.append(f"stderr lacks {fragment!r}")
        if case.status == 0 and stderr:
            problems.append(f"unexpected stderr {stderr!r}")
        if case.status != 0 and not stderr.startswith("dispcode-cli: "):
            problems.append(f"stderr does not start with the program name: {stderr!r}")
        report(case.name, problems)
        failures += bool(problems)
    failures += run_terminal_cases(cli)
    return failures


def run_on_terminal(cli, args, env):
    """Runs with standard output on a pseudo-terminal and returns what it wrote there."""
    master, slave = pty.openpty()
    try:
        proc = subprocess.Popen(
            program(cli) + args, stdout=slave, stderr=subprocess.PIPE, env=env
        )
    finally:
        os.close(slave)
    output = b""
    while True:
        try:
            chunk = os.read(master, 4096)
        except OSError:  # EIO once the child has closed its end
            break
        if not chunk:
            break
        output += chunk
    os.close(master)
    proc.wait(timeout=30)
    if WINE:
        # Wine's console hides its cursor while it draws; the rest passes through as written.
        output = re.sub(rb"\x1b\[\?25[hl]", b"", output)
    return proc.returncode, output


def run_terminal_cases(cli):
    failures = 0
    args = ["show", "--order", "abcdefgp", "11100000"]
    status, output = run_on_terminal(cli, args, clean_env())
    problems = []
    if status != 0:
        problems.append(f"exit status {status}")
    # Dark segments are drawn dim, with the same strokes as lit ones; no dots.
    if b"\x1b[2m" not in output or "·".encode() in output:
        problems.append(f"no dim dark segments: {output!r}")
    if u(" ━━━━") not in output:
        problems.append(f"lit top bar missing: {output!r}")
    report("show_on_terminal_dims_dark_segments", problems)
    failures += bool(problems)

    env = clean_env()
    env["NO_COLOR"] = "1"
    status, output = run_on_terminal(cli, args, env)
    problems = []
    if status != 0 or b"\x1b" in output or "·".encode() not in output:
        problems.append(f"status {status}, output {output!r}")
    report("show_on_terminal_with_no_color_has_no_escapes", problems)
    failures += bool(problems)

    # On Windows the text reaches a console by another way than reaching a pipe.
    status, output = run_on_terminal(cli, ["lcd", "Привет"], clean_env())
    problems = []
    if status != 0 or PRIVET.rstrip(b"\n") not in output:
        problems.append(f"status {status}, output {output!r}")
    report("lcd_on_terminal_shows_cyrillic", problems)
    failures += bool(problems)
    return failures


def report(name, problems):
    if problems:
        print(f"FAIL {name}")
        for p in problems:
            print(f"    {p}")
    else:
        print(f"ok   {name}")


# Heap that the program may take: a streaming run needs well under a megabyte; one that held
# its input or output would need more than the inputs below, which are several times larger.
# A data limit rather than the peak resident size, because the peak that wait4 reports
# includes the forked test driver's own pages from before the exec.
DATA_LIMIT = 8 * 1024 * 1024


def run_limited(args, stdin_path, stdout_path):
    """Runs a command on files under the heap limit and returns its exit status."""

    def limit():
        resource.setrlimit(resource.RLIMIT_DATA, (DATA_LIMIT, DATA_LIMIT))

    with open(stdin_path, "rb") as fin, open(stdout_path, "wb") as fout:
        done = subprocess.run(
            args, stdin=fin, stdout=fout, stderr=subprocess.PIPE, env=clean_env(),
            # Wine reserves far more than the limit before the program starts.
            preexec_fn=None if WINE else limit, timeout=120,
        )
    if done.stderr:
        print(done.stderr.decode("utf-8", "replace"))
    return done.returncode


def run_stream(cli):
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "in.txt")
        target = os.path.join(work, "out.txt")

        head = u(LABEL_ORDER + "\r\n")
        block = u("Например, 11100000\r\n" "Например, 01100000\r\n" "Например, 11011010\r\n")
        repeat = 16 * 1024 * 1024 // len(block)
        with open(source, "wb") as f:
            f.write(head)
            f.write(block * repeat)
        status = run_limited(program(cli) + ["reorder", "--to", LABEL_NEW], source, target)
        expected_block = u("Например, 00000111\n" "Например, 00000110\n" "Например, 01011011\n")
        problems = check_stream(status, target, expected_block, repeat)
        report(f"stream_reorder_{os.path.getsize(source)}_bytes", problems)
        failures += bool(problems)

        line = u("Привет, мир 0123\n")
        repeat = 6 * 1024 * 1024 // len(line)
        with open(source, "wb") as f:
            f.write(line * repeat)
        status = run_limited(program(cli) + ["lcd", "--max", "16"], source, target)
        expected_line = u(
            "dt 0xA8, 0x70, 0xB8, 0xB3, 0x65, 0xBF, 0x2C, 0x20, 0xBC, 0xB8, 0x70, 0x20, "
            "0x30, 0x31, 0x32, 0x33; Привет, мир 0123\n"
        )
        problems = check_stream(status, target, expected_line, repeat)
        report(f"stream_lcd_{os.path.getsize(source)}_bytes", problems)
        failures += bool(problems)
    return failures


def check_stream(status, target, block, repeat):
    problems = []
    if status != 0:
        problems.append(f"exit status {status}")
    size = os.path.getsize(target)
    if size != len(block) * repeat:
        problems.append(f"output has {size} bytes, expected {len(block) * repeat}")
    with open(target, "rb") as f:
        first = f.read(len(block))
        f.seek(max(0, size - len(block)))
        last = f.read()
    if first != block or last != block:
        problems.append(f"output starts {first!r} and ends {last!r}, expected {block!r}")
    return problems


def run_makefile(cli, makefile):
    make = shutil.which("make")
    if make is None:
        print("make is not installed")
        return 1
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        shutil.copy(makefile, os.path.join(work, "Makefile"))
        with open(os.path.join(work, "strings.txt"), "wb") as f:
            f.write(u("Привет\r\nTemp: 25\r\n"))
        done = subprocess.run(
            [make, "-s", f"DISPCODE_CLI={shlex.join(program(cli))}", "strings.inc"],
            cwd=work,
            capture_output=True,
        )
        problems = []
        if done.returncode != 0:
            problems.append(f"make failed: {done.stderr!r}")
        else:
            with open(os.path.join(work, "strings.inc"), "rb") as f:
                got = f.read()
            expected = cp1251(
                "\tdt 0xA8, 0x70, 0xB8, 0xB3, 0x65, 0xBF; Привет\n"
                "\tdt 0x54, 0x65, 0x6D, 0x70, 0x3A, 0x20, 0x32, 0x35; Temp: 25\n"
            )
            if got != expected:
                problems.append(f"strings.inc {got!r}\n    expected {expected!r}")
        report("makefile_builds_include", problems)
        failures += bool(problems)

        with open(os.path.join(work, "long.txt"), "wb") as f:
            f.write(u("Привет\nСтрока длиннее 16\n"))
        done = subprocess.run(
            [make, "-s", f"DISPCODE_CLI={shlex.join(program(cli))}", "long.inc"],
            cwd=work,
            capture_output=True,
        )
        problems = []
        if done.returncode == 0:
            problems.append("make succeeded on a text longer than 16 characters")
        if b"line 2, column 17" not in done.stderr:
            problems.append(f"stderr {done.stderr!r}")
        if os.path.exists(os.path.join(work, "long.inc")):
            problems.append("long.inc was written")
        report("makefile_stops_on_long_text", problems)
        failures += bool(problems)
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--makefile", required=True)
    parser.add_argument("suite", choices=["cases", "stream", "makefile"])
    options = parser.parse_args()
    cli = os.path.abspath(options.cli)
    if options.suite == "cases":
        failures = run_cases(cli, options.version)
    elif options.suite == "stream":
        failures = run_stream(cli)
    else:
        failures = run_makefile(cli, options.makefile)
    print(f"{failures} failed" if failures else "all passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
