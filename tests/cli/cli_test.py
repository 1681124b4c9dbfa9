#!/usr/bin/env python3
"""Runs dispcode-cli as a process and checks what it writes and how it exits.

Suites:
  cases     the table below: command line, standard input, expected standard output (exact),
            fragments of standard error, exit status
  stream    large inputs through reorder and lcd under a small heap limit: output size and
            content
  makefile  the README's Makefile rule, run by make
  docs      the man pages (rendered by man, their options and examples) and the shell
            completions, run in bash and fish

With DISPCODE_CLI_WINE naming a Wine wrapper (tests/cli/wine-run.sh), --cli is the Windows
build, run through that wrapper with the same expectations. Under Wine the stream suite runs
without its heap limit, which would hold Wine itself, keys are typed as at a Windows console,
and what Wine cannot show is skipped with its reason.
"""

import argparse
import fcntl
import os
import pty
import re
import resource
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import termios


from harness import (END_OF_INPUT_KEYS, WINE, Case, captured, case_problems, clean_env, program,
                     run_case, typed_at_a_terminal)

# What a user types at a terminal: on Linux the terminal turns Enter into LF, and one Ctrl-D
# at the start of a line ends the input. Wine's console, on a raw terminal, reads the keys
# themselves: Enter is CR, and Ctrl+Z then Enter ends the input, as in a Windows console.


def cp1251(text):
    return text.encode("cp1251")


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
        "lcd_backslash_braces_tilde_blank_comment_unchanged_one_warning",
        ["lcd", "--", "a\\b{c}~"],
        stdout=u("dt 0x61, 0x20, 0x62, 0x20, 0x63, 0x20, 0x20; a\\b{c}~\n"),
        stderr=['warning: argument 1, column 2: "\\" (U+005C) is shown as a blank', "3 more"],
        warnings=1,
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
        stderr=["^<stdin>:2:1:", "(U+FEFF) is not in Windows-1251"],
        status=1,
    ),
    Case(
        "reorder_byte_order_mark_on_line_2_is_a_character",
        ["reorder", "--from", "abcdefgp", "--to", "pgfedcba"],
        stdin=u("\ufeff11100000\r\n\ufeff01100000\r\n"),
        stdout=u("00000111\n"),
        stderr=["^<stdin>:2:1:", "(U+FEFF) is not in Windows-1251"],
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
        stderr=["^<stdin>:2:17: ", "more than 16 characters (--max 16)"],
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
        stderr=["^<stdin>:2:3: not UTF-8 (byte 0xFF)"],
        status=1,
    ),
    Case(
        "lcd_overlong_utf8_refused",
        ["lcd"],
        stdin=b"\xc0\xaf\n",
        stderr=["^<stdin>:1:1: not UTF-8 (byte 0xC0)"],
        status=1,
    ),
    Case(
        "lcd_utf8_cut_short_at_line_end",
        ["lcd"],
        stdin=b"ab\xd0\n",
        stderr=["^<stdin>:1:3: not UTF-8"],
        status=1,
    ),
    Case(
        "lcd_utf8_lead_before_a_letter",
        ["lcd"],
        stdin=b"ok\nab\xd0x\n",
        stdout=b"dt 0x6F, 0x6B; ok\n",
        stderr=["^<stdin>:2:3: not UTF-8 (byte 0xD0)"],
        status=1,
    ),
    Case(
        "lcd_character_outside_cp1251",
        ["lcd"],
        stdin=u("Привет ✓\n"),
        stderr=['^<stdin>:1:8: character "✓" (U+2713) is not in Windows-1251'],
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
        # Old Mac files end lines in CR alone.
        "lcd_lone_cr_ends_a_line",
        ["lcd"],
        stdin=b"a\rb\r\n\rc",
        stdout=b"dt 0x61; a\ndt 0x62; b\ndt ; \ndt 0x63; c\n",
    ),
    Case(
        "lcd_cr_in_argument_refused",
        ["lcd", "a\rb"],
        stderr=["argument 1, column 2: a line break (CR)"],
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
    # lcd: output formats, each on the same text
    Case("lcd_format_db", ["lcd", "--format", "db", "Привет"], stdout=PRIVET.replace(b"dt", b"db")),
    Case(
        "lcd_format_retlw_one_line_per_character",
        ["lcd", "--format", "retlw", "Пр", "A"],
        stdout=u("retlw 0xA8 ; П\nretlw 0x70 ; р\nretlw 0x41 ; A\n"),
    ),
    Case(
        "lcd_format_c_initialiser",
        ["lcd", "--format", "c", "Привет"],
        stdout=u("0xA8, 0x70, 0xB8, 0xB3, 0x65, 0xBF, /* Привет */\n"),
    ),
    Case(
        "lcd_format_cstring_every_code_escaped",
        ["lcd", "--format", "cstring", "Привет", "AB"],
        stdout=u('"\\xA8\\x70\\xB8\\xB3\\x65\\xBF" /* Привет */\n"\\x41\\x42" /* AB */\n'),
    ),
    Case(
        "lcd_nul_in_every_format",
        ["lcd", "--nul", "--format", "dt", "A"],
        stdout=b"dt 0x41, 0x00; A\n",
    ),
    Case("lcd_nul_retlw", ["lcd", "--nul", "--format", "retlw", "A"],
         stdout=b"retlw 0x41 ; A\nretlw 0x00\n"),
    Case("lcd_nul_c", ["lcd", "--nul", "--format", "c", "A"], stdout=b"0x41, 0x00, /* A */\n"),
    Case("lcd_nul_cstring", ["lcd", "--nul", "--format", "cstring", "A"],
         stdout=b'"\\x41\\x00" /* A */\n'),
    Case(
        "lcd_empty_text_in_every_format",
        ["lcd", "--format", "c", ""],
        stdout=b"/*  */\n",
    ),
    Case("lcd_empty_text_cstring", ["lcd", "--format", "cstring", ""], stdout=b'"" /*  */\n'),
    Case("lcd_empty_text_retlw_gives_nothing", ["lcd", "--format", "retlw", ""], stdout=b""),
    Case("lcd_empty_text_nul", ["lcd", "--nul", ""], stdout=b"dt 0x00; \n"),
    Case(
        # "*/" in the text would end the C comment early, "/*" draws a compiler warning.
        "lcd_c_comment_cannot_be_closed_by_the_text",
        ["lcd", "--format", "c", "a*/b/*c"],
        stdout=b"0x61, 0x2A, 0x2F, 0x62, 0x2F, 0x2A, 0x63, /* a*\\/b/\\*c */\n",
    ),
    Case(
        "lcd_dt_comment_keeps_star_slash",
        ["lcd", "a*/"],
        stdout=b"dt 0x61, 0x2A, 0x2F; a*/\n",
    ),
    Case("lcd_unknown_format", ["lcd", "--format", "dw", "A"], stderr=["--format"], status=2),
    # lcd: escapes
    Case(
        "lcd_escapes_codes_and_backslash_comment_as_written",
        ["lcd", "--escapes", "--", "\\x00\\x07A\\\\\\xa8"],
        stdout=b"dt 0x00, 0x07, 0x41, 0x20, 0xA8; \\x00\\x07A\\\\\\xa8\n",
        # The backslash is a character the display shows as a blank; the codes are not.
        stderr=['warning: argument 1, column 10: "\\" (U+005C)'],
        warnings=1,
    ),
    Case(
        "lcd_escapes_retlw_comment_per_code",
        ["lcd", "--escapes", "--format", "retlw", "--", "\\x01П"],
        stdout=u("retlw 0x01 ; \\x01\nretlw 0xA8 ; П\n"),
    ),
    Case(
        "lcd_escapes_count_as_one_character_for_max",
        ["lcd", "--escapes", "--max", "2", "--", "\\x00\\x01", "\\x00\\x01A"],
        stdout=b"dt 0x00, 0x01; \\x00\\x01\n",
        stderr=["argument 2, column 9: the text has more than 2 characters (--max 2)"],
        status=1,
    ),
    Case(
        "lcd_escapes_unknown_escape_refused",
        ["lcd", "--escapes"],
        stdin=b"ok\nA\\qB\n",
        stdout=b"dt 0x6F, 0x6B; ok\n",
        stderr=["^<stdin>:2:2: \\ starts no escape"],
        status=1,
    ),
    Case(
        "lcd_escapes_short_hex_refused",
        ["lcd", "--escapes", "--", "\\x4"],
        stderr=["argument 1, column 1: \\ starts no escape"],
        status=1,
    ),
    Case(
        "lcd_without_escapes_backslash_is_a_character",
        ["lcd", "--", "\\x41"],
        stdout=b"dt 0x20, 0x78, 0x34, 0x31; \\x41\n",
        stderr=["column 1"],
        warnings=1,
    ),
    # lcd: characters the display shows as a blank, and control characters
    Case(
        "lcd_blank_warning_names_line_column_character",
        ["lcd"],
        stdin=u("ok\nab{c\n"),
        stdout=u("dt 0x6F, 0x6B; ok\ndt 0x61, 0x62, 0x20, 0x63; ab{c\n"),
        stderr=['^<stdin>:2:3: warning: "{" (U+007B) is shown as a blank on the display'],
        warnings=1,
    ),
    Case(
        "lcd_strict_refuses_blank_and_writes_nothing_of_that_text",
        ["lcd", "--strict"],
        stdin=u("ok\nПри~вет\nnext\n"),
        stdout=u("dt 0x6F, 0x6B; ok\n"),
        stderr=['^<stdin>:2:4: "~" (U+007E) is shown as a blank on the display (--strict)'],
        status=1,
    ),
    Case("lcd_strict_space_is_fine", ["lcd", "--strict", "a b"], stdout=b"dt 0x61, 0x20, 0x62; a b\n"),
    Case(
        # NUL, BEL, ESC and SUB keep their codes; the comment shows them as \xNN so that they
        # cannot act on the assembler or an editor.
        "lcd_control_characters_escaped_in_comment",
        ["lcd"],
        stdin=b"A\x00\x07\x1b\x1aB\n",
        stdout=b"dt 0x41, 0x00, 0x07, 0x20, 0x20, 0x42; A\\x00\\x07\\x1B\\x1AB\n",
        stderr=["^<stdin>:1:4: warning: U+001B is shown as a blank", "1 more"],
        warnings=1,
    ),
    Case(
        # Only a console's Ctrl+Z ends the input; from a pipe or a file it is a character.
        "lcd_ctrl_z_line_from_a_pipe_is_data",
        ["lcd"],
        stdin=b"\x1a\r\nA\r\n",
        stdout=b"dt 0x20; \\x1A\ndt 0x41; A\n",
        stderr=["^<stdin>:1:1: warning: U+001A is shown as a blank"],
        warnings=1,
    ),
    Case(
        "lcd_control_characters_escaped_in_retlw_and_c",
        ["lcd", "--format", "retlw"],
        stdin=b"\x07\n",
        stdout=b"retlw 0x07 ; \\x07\n",
    ),
    # lcd: code pages
    Case(
        "lcd_input_cp1251_output_follows",
        ["lcd", "--input-encoding", "cp1251"],
        stdin=cp1251("Привет\r\nЁлка\n"),
        stdout=cp1251("dt 0xA8, 0x70, 0xB8, 0xB3, 0x65, 0xBF; Привет\ndt 0xA2, 0xBB, 0xBA, 0x61; Ёлка\n"),
    ),
    Case(
        "lcd_input_cp1251_output_utf8",
        ["lcd", "--input-encoding", "cp1251", "--encoding", "utf-8"],
        stdin=cp1251("Привет\n"),
        stdout=PRIVET,
    ),
    Case(
        "lcd_input_cp1251_bytes_that_are_not_utf8",
        ["lcd", "--input-encoding", "CP1251", "--format", "c"],
        stdin=b"\xcf\xf0\n",
        stdout=b"0xA8, 0x70, /* \xcf\xf0 */\n",
    ),
    Case(
        "lcd_byte_order_mark_alone",
        ["lcd"],
        stdin=u("\ufeff"),
        stdout=b"dt ; \n",
    ),
    Case(
        "lcd_unknown_input_encoding",
        ["lcd", "--input-encoding", "latin1", "A"],
        stderr=["--input-encoding"],
        status=2,
    ),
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
        # The last order line of the run wins over the earlier one.
        "reorder_run_of_order_lines_last_wins",
        ["reorder", "--to", "abcdefgp"],
        stdin=b"abcdefgp\npgfedcba\n11100000\n",
        stdout=b"00000111\n",
    ),
    Case(
        # A comment at the top that happens to hold a..g is a line like any other once the
        # order is given.
        "reorder_explicit_from_adopts_nothing",
        ["reorder", "--from", "abcdefgp", "--to", "pgfedcba"],
        stdin=b"; abcdefg table\n11100000\n",
        stdout=b"fedcba ;\n00000111\n",
        stderr=["^<stdin>:1:9: warning: ", "remap"],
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
        stdin=u("Например, 11100000\nНапример, 01100000\n"),
        stdout=u("ремирпаН\nремирпаН\n"),
        # Said once, at the first line that loses characters.
        stderr=["^<stdin>:1:9: warning: ", "the rest is dropped", "dispcode-cli remap"],
        warnings=1,
    ),
    Case(
        # The output is the window's; the order is named once, however many lines there are.
        "reorder_letter_missing_from_current_order_shows_and_is_named_once",
        ["reorder", "--from", "abcdefgp", "--to", "xgfedcba"],
        stdin=b"11100000\n10000000\n",
        stdout=b"?0000111\n?0000001\n",
        stderr=['^dispcode-cli: warning: --to "xgfedcba": segment x is not in the current order '
                '"abcdefgp"; its flag is written as "?"'],
        warnings=1,
    ),
    Case(
        "reorder_letter_missing_from_adopted_order_line",
        ["reorder", "--to", "Например, pgfedcbx"],
        stdin=u(LABEL_ORDER + "\nНапример, 11100000\n"),
        stdout=u("Например, 0000011?\n"),
        stderr=['^dispcode-cli: warning: --to "Например, pgfedcbx": segment x is not in the '
                'current order "Например, abcdefgp"; its flag is written as "?"'],
        warnings=1,
    ),
    Case(
        # Only the first seven positions are written: a is past the end of the current order.
        "reorder_letters_missing_named_together",
        ["reorder", "--to", "xyfedcba"],
        stdin=b"abcdefg\n1110000\n",
        stdout=b"??00011\n",
        stderr=['^dispcode-cli: warning: --to "xyfedcba": segments x and y are not in the '
                'current order "abcdefg"; their flags are written as "?"'],
        warnings=1,
    ),
    Case(
        "reorder_letter_missing_named_before_any_line_and_on_empty_input",
        ["reorder", "--from", "abcdefgp", "--to", "pgfedcbz"],
        stdin=b"",
        stderr=['^dispcode-cli: warning: --to "pgfedcbz": segment z is not'],
        warnings=1,
    ),
    Case(
        # Past the end of the current order nothing is written, so nothing shows "?".
        "reorder_letter_past_the_shorter_order_is_not_named",
        ["reorder", "--from", "abcdefgp", "--to", "pgfedcbax"],
        stdin=b"11100000\n",
        stdout=b"00000111\n",
    ),
    Case(
        "reorder_order_in_warning_made_printable",
        ["reorder", "--from", "abcdefgp", "--to", "pgfedcbx\x1b]2;t\x07"],
        stdin=b"11100000\n",
        stdout=b"0000011?\n",
        stderr=['--to "pgfedcbx\\x1b]2;t\\x07": segment x is not'],
        warnings=1,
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
        stderr=["segment x is not in the current order"],
        warnings=1,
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
    # Messages about a line name the file as compilers do, so that editors and build logs can
    # jump to it; standard input is "<stdin>".
    Case(
        "reorder_error_names_the_file_line_and_column",
        ["reorder", "--to", "pgfedcba", "font.txt"],
        files={"font.txt": b"abcdefgp\n11100000\n0110\xe2\x82\n"},
        stdout=b"00000111\n",
        stderr=["^font.txt:3:5: not UTF-8", "!dispcode-cli: font.txt", "!line 3"],
        status=1,
    ),
    Case(
        "reorder_warning_names_the_file",
        ["reorder", "--from", "abcdefgp", "--to", "pgfedcba", "Шрифт 7.txt"],
        files={"Шрифт 7.txt": b"11100000\n01100000 ; 1\n"},
        stdout=b"00000111\n00000110\n",
        stderr=["^Шрифт 7.txt:2:9: warning: the line is longer than the orders"],
        warnings=1,
    ),
    Case(
        "reorder_missing_order_names_the_file",
        ["reorder", "--to", "pgfedcba", "font.txt"],
        files={"font.txt": b"11100000\n"},
        stderr=["^font.txt:1:1: no current order"],
        status=1,
    ),
    Case(
        "reorder_dash_error_names_stdin",
        ["reorder", "--from", "abcdefgp", "--to", "pgfedcba", "-"],
        stdin=b"11100000\n\xff\n",
        stdout=b"00000111\n",
        stderr=["^<stdin>:2:1: not UTF-8 (byte 0xFF)"],
        status=1,
    ),
    Case(
        # A name cannot set the terminal's title (ESC ] 2 ; ... BEL) when it is shown.
        "reorder_file_name_that_cannot_be_opened_made_printable",
        ["reorder", "--to", "pgfedcba", "no\x1b]2;title\x07.txt"],
        stderr=["^dispcode-cli: cannot open no\\x1b]2;title\\x07.txt"],
        status=1,
    ),
    *([] if WINE else [  # Windows takes no control character in a file name
        Case(
            "reorder_file_name_in_located_message_made_printable",
            ["reorder", "--to", "pgfedcba", "f\x1b]2;title\x07\t.txt"],
            files={"f\x1b]2;title\x07\t.txt": b"abcdefgp\n\xff\n"},
            stderr=["^f\\x1b]2;title\\x07\\t.txt:2:1: not UTF-8"],
            status=1,
        ),
    ]),
    Case(
        "lcd_c1_control_outside_cp1251_quoted_printable",
        ["lcd"],
        stdin=b"ok\n\xc2\x9b[31m\n",
        stdout=b"dt 0x6F, 0x6B; ok\n",
        stderr=['^<stdin>:2:1: character "\\u009b" (U+009B) is not in Windows-1251'],
        status=1,
    ),
    Case(
        "lcd_argument_errors_name_the_argument_after_the_program",
        ["lcd", "ok", "a\u0085"],
        stdout=b"dt 0x6F, 0x6B; ok\n",
        stderr=['^dispcode-cli: argument 2, column 2: character "\\u0085" (U+0085)'],
        status=1,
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
        stderr=["^<stdin>:1:1: no current order", "--from"],
        status=1,
    ),
    Case(
        "reorder_missing_order_after_order_free_top_line",
        ["reorder", "--to", "pgfedcba"],
        stdin=b"\nabcdefgp\n",
        stderr=["^<stdin>:1:1: no current order"],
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
        stderr=["^<stdin>:2:5: not UTF-8"],
        status=1,
    ),
    Case(
        "reorder_character_outside_cp1251",
        ["reorder", "--from", "abcdefgp", "--to", "pgfedcba"],
        stdin=u("11100000 €\n11100000 ☺\n"),
        stdout=u("00000111\n"),
        stderr=['^<stdin>:2:10: character "☺"'],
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
    # reorder: line ends, code pages, and the cases that lost data
    Case(
        "reorder_lone_cr_line_ends",
        ["reorder", "--to", "pgfedcba"],
        stdin=b"abcdefgp\r11100000\r01100000",
        stdout=b"00000111\n00000110\n",
    ),
    Case(
        "reorder_mixed_line_ends",
        ["reorder", "--from", "abcdefgp", "--to", "pgfedcba"],
        stdin=b"11100000\r\r\n01100000\n\n10000000\r",
        stdout=b"00000111\n\n00000110\n\n00000001\n",
    ),
    Case(
        "reorder_input_cp1251_file_output_follows",
        ["reorder", "--input-encoding", "cp1251", "--to", LABEL_NEW, "font.txt"],
        files={"font.txt": cp1251(LABEL_ORDER + "\r\n") + cp1251("Например, 11100000\r\n")},
        stdout=cp1251("Например, 00000111\n"),
    ),
    Case(
        "reorder_input_cp1251_output_utf8",
        ["reorder", "--input-encoding", "cp1251", "--encoding", "utf-8", "--to", LABEL_NEW],
        stdin=cp1251(LABEL_ORDER + "\n") + cp1251("Например, 01100000\n"),
        stdout=u("Например, 00000110\n"),
    ),
    Case(
        "reorder_output_cp1251_from_utf8",
        ["reorder", "--encoding", "cp1251", "--to", LABEL_NEW],
        stdin=u(LABEL_ORDER + "\n") + INITIAL_LINES,
        stdout=cp1251("Например, 00000111\nНапример, 00000110\n"),
    ),
    Case(
        "reorder_utf8_input_that_is_cp1251_refused",
        ["reorder", "--to", LABEL_NEW],
        stdin=cp1251(LABEL_ORDER + "\n"),
        stderr=["^<stdin>:1:1: not UTF-8 (byte 0xCD)", ],
        status=1,
    ),
    Case(
        "reorder_byte_order_mark_on_order_line",
        ["reorder", "--to", LABEL_NEW],
        stdin=u("\ufeff" + LABEL_ORDER + "\r\n") + INITIAL_LINES,
        stdout=INITIAL_RESULT,
    ),
    Case(
        "reorder_to_without_lower_case_letter_is_usage",
        ["reorder", "--from", "abcdefgp", "--to", "PGFEDCBA"],
        stdin=b"11100000\n",
        stderr=["--to holds no segment letter"],
        status=2,
    ),
    Case(
        "reorder_to_empty_is_usage",
        ["reorder", "--from", "abcdefgp", "--to", ""],
        stdin=b"11100000\n",
        stderr=["--to is empty"],
        status=2,
    ),
    Case(
        "reorder_dropped_characters_warned_once_at_first_line",
        ["reorder", "--from", "abcdefgp", "--to", "pgfedcba"],
        stdin=b"11100000\n01100000 ; one\n11000000 ; two\n",
        stdout=b"00000111\n00000110\n00000011\n",
        stderr=["^<stdin>:2:9: warning: "],
        warnings=1,
    ),
    Case(
        # Read in blocks of 64 KiB: a CR as the last byte of one block and its LF as the
        # first of the next are one line end.
        "reorder_cr_lf_split_across_read_blocks",
        ["reorder", "--from", "abcdefgp", "--to", "pgfedcba", "font.txt"],
        files={"font.txt": b"1" * 5 + b"\r\n" + b"11100000\r\n" * 6553 + b"01100000\r\n" * 3},
        # The short first line puts the CR of line 6554 at byte 65535.
        stdout=b"???11\n" + b"00000111\n" * 6553 + b"00000110\n" * 3,
    ),
    Case(
        "reorder_directory_cannot_be_read",
        ["reorder", "--to", "pgfedcba", "."],
        stderr=["dispcode-cli: cannot read .: "],
        status=1,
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
    Case("unknown_command", ["frobnicate"],
         stderr=['unknown command "frobnicate"', "remap and font"], status=2),
    Case(
        "unknown_command_made_printable",
        ["frob\x1b]2;t\x07"],
        stderr=['^dispcode-cli: unknown command "frob\\x1b]2;t\\x07"'],
        status=2,
    ),
    # Usage mistakes that CLI11 would word as its own parsing sees them ("-.orig").
    Case(
        "remap_in_place_with_sed_suffix",
        ["remap", "-i.orig", "--from", "abcdefgp", "--to", "pgfedcba", "font.c"],
        files={"font.c": b"char f[] = {0b00000111};\n"},
        stderr=["^dispcode-cli: -i takes no suffix; use --backup .orig to keep the old file",
                "^Run 'dispcode-cli remap --help'", "!not expected"],
        status=2,
    ),
    Case(
        "remap_in_place_long_with_suffix",
        ["remap", "--in-place=.orig", "--from", "abcdefgp", "--to", "pgfedcba", "font.c"],
        files={"font.c": b"char f[] = {0b00000111};\n"},
        stderr=["^dispcode-cli: --in-place takes no suffix; use --backup .orig to keep the old "
                "file", "!convert"],
        status=2,
    ),
    Case(
        # CLI11 checks the required options before the stray words, so it would only say
        # that --from is missing.
        "remap_in_place_with_bak_suffix_and_no_orders",
        ["remap", "-i.bak", "font.c"],
        files={"font.c": b"char f[] = {0b00000111};\n"},
        stderr=["^dispcode-cli: -i takes no suffix; use --backup .bak to keep the old file"],
        status=2,
    ),
    Case(
        # After "--" it is a file's name, and no option at all.
        "remap_in_place_lookalike_after_double_dash_is_a_file",
        ["remap", "--from", "abcdefgp", "--to", "pgfedcba", "--lang", "c", "--", "-i.bak"],
        files={"-i.bak": b"char f[] = {0b00000111};\n"},
        stdout=b"char f[] = {0b11100000};\n",
    ),
    Case(
        "lcd_flag_with_value",
        ["lcd", "--nul=x", "A"],
        stderr=["^dispcode-cli: --nul takes no value", "^Run 'dispcode-cli lcd --help'",
                "!convert"],
        status=2,
    ),
    Case("lcd_flag_with_cli11_true_word_still_taken", ["lcd", "--nul=yes", "A"],
         stdout=b"dt 0x41, 0x00; A\n"),
    Case("help", ["--help"], stdout=None, status=0),
    Case("reorder_help", ["reorder", "--help"], stdout=None, status=0),
    Case("lcd_help", ["lcd", "--help"], stdout=None, status=0),
]

# Help texts are checked by fragment only.
HELP_FRAGMENTS = {
    "help": [b"Usage: dispcode-cli", b"lcd", b"reorder", b"show", b"--version"],
    "reorder_help": [b"Usage: dispcode-cli reorder", b"--to", b"--from", b"--invert",
                     b"--input-encoding", b"--encoding"],
    "lcd_help": [b"Usage: dispcode-cli lcd", b"--format", b"--nul", b"--escapes", b"--strict",
                 b"--max", b"--input-encoding", b"--encoding", b"--rom", b"cyrillic", b"a00",
                 b"a02", b"--cgram", b"--glyphs", b"--preview", b"--ascii-art"],
}


# Each line of standard error is a message in one of the two forms that GNU tools use:
# "FILE:LINE:COLUMN: ..." where it is about a place in a file, "dispcode-cli: ..." elsewhere;
# or the pointer to --help that follows a usage error.
def run_cases(cli, version):
    cases = list(CASES)
    cases.append(Case("version", ["--version"], stdout=f"dispcode-cli {version}\n".encode()))
    failures = 0
    for case in cases:
        status, stdout, stderr = run_case(cli, case)
        problems = case_problems(case, status, stdout, stderr, shown=shorten)
        if case.stdout is None:
            for fragment in HELP_FRAGMENTS[case.name]:
                if fragment not in stdout:
                    problems.append(f"stdout lacks {fragment!r}")
        report(case.name, problems)
        failures += bool(problems)
    failures += run_terminal_cases(cli)
    failures += run_help_cases(cli)
    failures += run_interactive_cases(cli)
    failures += run_output_cases(cli)
    return failures


def help_layout_problems(text, width):
    """What is wrong with a --help text for a terminal `width` columns wide: a line that does not
    fit, or an entry of a list (options, commands) whose description is not in the column of the
    others, continuation lines included."""
    problems = []
    for line in text.splitlines():
        if len(line) > width:
            problems.append(f"{len(line)} columns: {line!r}")
    column = None
    in_list = False
    for line in text.splitlines():
        if re.match(r"(Positionals|Options|Subcommands):$", line):
            in_list = True
            continue
        if not line:
            in_list = False
            continue
        if not in_list:
            continue
        # An entry: the name (single spaces within it) and, two or more spaces on, the
        # description; or a name too wide for the column alone, the description below it.
        entry = re.match(r"  (\S+(?: \S+)*)(?: {2,}(\S.*))?$", line)
        continued = re.match(r"( +)\S", line)
        if entry and entry.group(2) is not None:
            start = entry.start(2)
        elif entry:
            continue
        elif continued:
            start = len(continued.group(1))
        else:
            problems.append(f"neither entry nor continuation: {line!r}")
            continue
        if column is None:
            column = start
        elif start != column:
            problems.append(f"description at column {start}, not {column}: {line!r}")
    return problems


def run_help_cases(cli):
    """--help of the program and of each command: at most 80 columns to a pipe, or the
    terminal's width, the option list in its columns and no word lost to the wrapping."""
    failures = 0
    for command in ["", "lcd", "reorder", "show", "remap"]:
        args = ([command] if command else []) + ["--help"]
        label = f"{command}_help" if command else "help"
        piped = help_text(cli, command)
        problems = help_layout_problems(piped, 80)
        report(f"{label}_wrapped_at_80_columns_to_a_pipe", problems)
        failures += bool(problems)

        problems = []
        texts = {}
        for columns in [60, 200]:
            status, output = run_on_terminal(cli, args, clean_env(), columns)
            texts[columns] = output.decode("utf-8", "replace").replace("\r\n", "\n")
            if status != 0:
                problems.append(f"{columns} columns: exit status {status}")
            problems += [f"{columns} columns: {p}" for p in help_layout_problems(texts[columns],
                                                                                   columns)]
            if texts[columns].split() != piped.split():
                problems.append(f"{columns} columns: the words differ from those to a pipe: "
                                f"{texts[columns]!r}")
        # The long descriptions fill a wide terminal instead of stopping at 80 columns.
        if command in ["", "remap"] and max(map(len, texts[200].splitlines())) <= 80:
            problems.append(f"200 columns: no line beyond 80 columns: {texts[200]!r}")
        report(f"{label}_wrapped_at_the_terminal_width", problems)
        failures += bool(problems)
    return failures


def run_interactive_cases(cli):
    """lcd and reorder with standard input and output on a terminal, as a user types."""
    failures = 0
    for name, args, line, expected in [
        ("lcd_on_terminal_answers_each_line_and_ends_at_one_ctrl_d", ["lcd"], b"A\n",
         b"dt 0x41; A"),
        ("reorder_on_terminal_answers_each_line_and_ends_at_one_ctrl_d",
         ["reorder", "--from", "abcdefgp", "--to", "pgfedcba"], b"11100000\n", b"00000111"),
        # The end-of-input key within a line ends nothing: on Linux it hands over the line so
        # far, at a Windows console it is the character Ctrl+Z (0x1A), as at cmd's prompt.
        ("lcd_on_terminal_end_key_inside_a_line_ends_nothing", ["lcd"],
         b"ab" + END_OF_INPUT_KEYS.rstrip(b"\r") + b"c\n",
         b"dt 0x61, 0x62, 0x20, 0x63; ab\\x1Ac" if WINE else b"dt 0x61, 0x62, 0x63; abc"),
    ]:
        problems = typed_at_a_terminal(program(cli) + args, line, expected)
        report(name, problems)
        failures += bool(problems)
    return failures


def run_output_cases(cli):
    """Output that cannot be written, and output that is also the input."""
    failures = 0
    for name, args in [
        ("help", ["--help"]),
        ("version", ["--version"]),
        ("lcd_help", ["lcd", "--help"]),
        ("lcd", ["lcd", "A"]),
        ("show", ["show", "--order", "abcdefgp", "1"]),
    ]:
        with open("/dev/full", "wb") as full:
            done = subprocess.run(program(cli) + args, stdout=full, stderr=subprocess.PIPE,
                                  env=clean_env(), timeout=30)
        stderr = done.stderr.decode("utf-8", "replace")
        problems = []
        if done.returncode != 1 or "dispcode-cli: cannot write the output" not in stderr:
            problems.append(f"exit status {done.returncode}, stderr {stderr!r}")
        report(f"{name}_to_full_disk_fails", problems)
        failures += bool(problems)

    # `reorder f.txt >> f.txt` would read its own output for ever; `lcd < f >> f` likewise.
    for name, args, use_stdin in [
        ("reorder_file", ["reorder", "--to", "pgfedcba", "f.txt"], False),
        ("reorder_stdin", ["reorder", "--to", "pgfedcba"], True),
        ("lcd_stdin", ["lcd"], True),
    ]:
        if WINE:
            # Wine answers GetFileInformationByHandle on a stream that a Linux process handed
            # down with ERROR_INVALID_HANDLE, so the program cannot see that both are one file,
            # and would fill the disk.
            skip(f"{name}_appending_to_its_input_refused",
                 "Wine does not identify standard streams that come from Linux")
            continue
        with tempfile.TemporaryDirectory() as work:
            path = os.path.join(work, "f.txt")
            original = b"abcdefgp\n11100000\n"
            with open(path, "wb") as f:
                f.write(original)
            with open(path, "ab") as out, open(path if use_stdin else os.devnull, "rb") as fin:
                done = subprocess.run(program(cli) + args, stdin=fin, stdout=out,
                                      stderr=subprocess.PIPE, cwd=work, env=clean_env(),
                                      timeout=30)
            with open(path, "rb") as f:
                after = f.read()
        stderr = done.stderr.decode("utf-8", "replace")
        problems = []
        if done.returncode != 1 or "is also the standard output" not in stderr:
            problems.append(f"exit status {done.returncode}, stderr {stderr!r}")
        if after != original:
            problems.append(f"the file changed: {shorten(after)}")
        report(f"{name}_appending_to_its_input_refused", problems)
        failures += bool(problems)
    return failures


def shorten(data):
    text = repr(data)
    return text if len(text) <= 400 else text[:300] + f"... ({len(data)} bytes)"


def run_on_terminal(cli, args, env, columns=None):
    """Runs with standard output on a pseudo-terminal (`columns` wide, when given) and returns
    what it wrote there."""
    master, slave = pty.openpty()
    if columns:
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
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


def skip(name, reason):
    print(f"skip {name}: {reason}")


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


def run_limited(args, stdin_path, stdout_path, data_limit=DATA_LIMIT):
    """Runs a command on files under the heap limit and returns its exit status."""

    def limit():
        resource.setrlimit(resource.RLIMIT_DATA, (data_limit, data_limit))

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

        failures += run_long_line(cli, source, target)
    return failures


def run_long_line(cli, source, target):
    """One line of 8 MB without a line end: converted within a few times its size, and with
    --max refused before the rest of it is read."""
    failures = 0
    word = "Привет"
    repeat = 8 * 1024 * 1024 // len(u(word))
    with open(source, "wb") as f:
        f.write(u(word) * repeat)
    size = os.path.getsize(source)
    status = run_limited(program(cli) + ["lcd"], source, target,
                         data_limit=4 * size + DATA_LIMIT)
    codes = "0xA8, 0x70, 0xB8, 0xB3, 0x65, 0xBF"
    expected = u("dt " + ", ".join([codes] * repeat) + "; " + word * repeat + "\n")
    problems = [] if status == 0 else [f"exit status {status}"]
    with open(target, "rb") as f:
        got = f.read()
    if got != expected:
        problems.append(f"output of {len(got)} bytes, expected {len(expected)}: {shorten(got)}")
    report(f"stream_lcd_one_line_of_{size}_bytes", problems)
    failures += bool(problems)

    # Had it read the whole line first, the heap limit would stop it with "out of memory";
    # the shared file offset tells how far it read.
    def limit():
        resource.setrlimit(resource.RLIMIT_DATA, (DATA_LIMIT, DATA_LIMIT))

    with open(source, "rb") as fin:
        done = captured(program(cli) + ["lcd", "--max", "16"], stdin=fin,
                              env=clean_env(),
                              preexec_fn=None if WINE else limit, timeout=120)
        position = os.lseek(fin.fileno(), 0, os.SEEK_CUR)
    problems = []
    if position > 1024 * 1024:
        problems.append(f"read {position} of {size} bytes before refusing")
    if done.returncode != 1 or done.stdout:
        problems.append(f"exit status {done.returncode}, stdout {shorten(done.stdout)}")
    if not done.stderr.startswith(b"<stdin>:1:17: the text has more than 16 characters"):
        problems.append(f"stderr {done.stderr!r}")
    report("stream_lcd_max_refuses_a_long_line_early", problems)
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
    # The README shows the rule from its first setting on, without the comment above it.
    with open(makefile, "rb") as f:
        rule = f.read()
    readme = os.path.join(os.path.dirname(os.path.abspath(makefile)), "..", "..", "README.md")
    with open(readme, "rb") as f:
        shown = rule[rule.index(b"SHELL :=") :] in f.read()
    report("makefile_rule_is_the_readmes", [] if shown else ["README.md does not show strings.mk"])
    failures += not shown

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
        if not done.stderr.startswith(b"<stdin>:2:17: "):
            problems.append(f"stderr {done.stderr!r}")
        left = sorted(name for name in os.listdir(work) if name.startswith("long."))
        if left != ["long.txt"]:
            problems.append(f"the failed build leaves {left}, expected only long.txt")
        report("makefile_stops_on_long_text", problems)
        failures += bool(problems)
    return failures


def help_text(cli, command):
    args = program(cli) + ([command] if command else []) + ["--help"]
    return subprocess.run(args, capture_output=True, env=clean_env(), check=True).stdout.decode()


def help_options(cli, command):
    """The long options that --help lists, for the program ("") or one command."""
    text = help_text(cli, command)
    # Only the entries, which start two columns in: a wrapped description continues further
    # in and may start with an option it names.
    return {m.group(1) for m in re.finditer(r"^  (?:-\w,)?(--[a-z][a-z0-9-]*)", text, re.M)}


def help_commands(cli):
    """The commands that the program's --help lists, so that a new one needs its page section
    and its completions."""
    text = help_text(cli, "").split("Subcommands:", 1)[1]
    return [m.group(1) for m in re.finditer(r"^  ([a-z][a-z0-9-]*) ", text, re.M)]


def roff_text(line):
    """A line of an example block as it reads on the page."""
    for escape, char in [("\\&", ""), ("\\-", "-"), ("\\(aq", "'"), ("\\(dq", '"'), ("\\e", "\\")]:
        line = line.replace(escape, char)
    return line


def man_examples(source):
    """The .EX ... .EE blocks of a man page source, each a list of lines."""
    blocks = []
    block = None
    for line in source.splitlines():
        if line == ".EX":
            block = []
        elif line == ".EE":
            blocks.append(block)
            block = None
        elif block is not None:
            block.append(roff_text(line))
    return blocks


def run_man_examples(cli, source, makefile):
    """Every "$ command" of the examples gives the output printed under it; the first
    "$ cat FILE" of a file is the file the next commands read. The Makefile rule is the tested
    one."""
    problems = []
    env = clean_env()
    env["PATH"] = os.path.dirname(cli) + os.pathsep + env["PATH"]
    env["LC_ALL"] = "C.UTF-8"
    with open(makefile, encoding="utf-8") as f:
        rule = [line for line in f.read().splitlines() if not line.startswith("#")]
    seen_rule = False
    with tempfile.TemporaryDirectory() as work:
        for block in man_examples(source):
            if not any(line.startswith("$ ") for line in block):
                seen_rule |= block == rule
                continue
            steps = []
            for line in block:
                if line.startswith("$ "):
                    steps.append((line[2:], []))
                else:
                    steps[-1][1].append(line)
            for command, lines in steps:
                expected = "".join(line + "\n" for line in lines)
                if command.startswith("cat ") and not os.path.exists(os.path.join(work, command[4:])):
                    with open(os.path.join(work, command[4:]), "w", encoding="utf-8") as f:
                        f.write(expected)
                    continue
                done = subprocess.run(["bash", "-c", command], cwd=work, env=env,
                                      capture_output=True)
                got = done.stdout.decode("utf-8", "replace")
                if got != expected:
                    problems.append(f"$ {command}\n    gave {got!r}\n    page {expected!r}")
    if not seen_rule:
        problems.append("the Makefile rule on the page is not the one in " + makefile)
    return problems


def run_docs(cli, man_pages, completions, makefile):
    commands = help_commands(cli)
    failures = 0
    env = clean_env()
    env["LC_ALL"] = "C.UTF-8"  # the pages hold Cyrillic, which an ASCII terminal cannot show
    env["MANWIDTH"] = "80"
    for page in man_pages:
        done = subprocess.run(["man", "--warnings", "-l", page], capture_output=True, env=env)
        problems = []
        if done.returncode != 0 or done.stderr:
            problems.append(f"exit status {done.returncode}, stderr {done.stderr!r}")
        if b"NAME" not in done.stdout or b"SEE ALSO" not in done.stdout:
            problems.append(f"rendered as {shorten(done.stdout)}")
        report(f"man_{os.path.basename(page)}_renders_without_warnings", problems)
        failures += bool(problems)

    cli_page = next(p for p in man_pages if os.path.basename(p) == "dispcode-cli.1")
    with open(cli_page, encoding="utf-8") as f:
        source = f.read()
    problems = []
    for command in commands:
        if f"\n.SS {command}\n" not in source:
            problems.append(f"no section for {command}")
        for option in sorted(help_options(cli, command) - {"--help"}):
            if option.replace("-", "\\-") not in source:
                problems.append(f"{command} {option} is not on the page")
    report("man_dispcode-cli.1_has_every_command_and_option", problems)
    failures += bool(problems)

    problems = run_man_examples(cli, source, makefile)
    report("man_dispcode-cli.1_examples_give_what_they_show", problems)
    failures += bool(problems)

    failures += run_bash_completion(cli, commands, os.path.join(completions, "dispcode-cli.bash"))
    failures += run_fish_completion(cli, commands, os.path.join(completions, "dispcode-cli.fish"))
    failures += run_zsh_completion(cli, commands, completions)
    return failures


def bash_complete(script, words):
    """The completions that bash offers for the last of `words` (the program name first)."""
    program = (
        'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); '
        'COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}; COMPREPLY=(); '
        '"$(complete -p dispcode-cli | sed -E "s/.*-F ([^ ]+).*/\\1/")" dispcode-cli; '
        'printf "%s\\n" "${COMPREPLY[@]}"'
    )
    done = subprocess.run(["bash", "--norc", "-c", program, "bash", script] + words,
                          capture_output=True, env=clean_env())
    return done.returncode, done.stderr, [w for w in done.stdout.decode().split("\n") if w]


BASH_CASES = [
    ("command_prefix", ["dispcode-cli", "reo"], ["reorder"]),
    ("format_values", ["dispcode-cli", "lcd", "--format", ""], ["dt", "db", "retlw", "c", "cstring"]),
    ("format_value_prefix", ["dispcode-cli", "lcd", "--format", "c"], ["c", "cstring"]),
    # bash splits "--format=c" at the equals sign.
    ("format_value_after_equals", ["dispcode-cli", "lcd", "--format", "=", "c"], ["c", "cstring"]),
    ("encoding_values", ["dispcode-cli", "reorder", "--input-encoding", ""], ["utf-8", "cp1251"]),
    ("rom_values", ["dispcode-cli", "lcd", "--rom", ""], ["cyrillic", "a00", "a02"]),
    ("rom_value_prefix", ["dispcode-cli", "lcd", "--rom", "a0"], ["a00", "a02"]),
    ("glyphs_completes_files", ["dispcode-cli", "lcd", "--cgram", "--glyphs", "fo"], ["font.txt"]),
    ("order_values", ["dispcode-cli", "reorder", "--to", ""], ["abcdefgp", "pgfedcba"]),
    ("no_options_after_double_dash", ["dispcode-cli", "lcd", "--", "--"], []),
    ("reorder_completes_files", ["dispcode-cli", "reorder", "--to", "pgfedcba", "fo"], ["font.txt"]),
    ("font_format_values", ["dispcode-cli", "font", "--format", ""],
     ["c", "arduino", "retlw", "dt", "db", "lines"]),
    ("font_radix_values", ["dispcode-cli", "font", "--radix", ""], ["bin", "hex"]),
    ("font_completes_no_files", ["dispcode-cli", "font", "--order", "pgfedcba", "fo"], []),
]


def run_bash_completion(cli, commands, script):
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        open(os.path.join(work, "font.txt"), "w").close()
        cwd = os.getcwd()
        os.chdir(work)
        try:
            for name, words, expected in BASH_CASES:
                status, stderr, got = bash_complete(script, words)
                problems = []
                if status != 0 or stderr or sorted(got) != sorted(expected):
                    problems.append(f"status {status}, stderr {stderr!r}, got {got}")
                report(f"bash_completion_{name}", problems)
                failures += bool(problems)
        finally:
            os.chdir(cwd)

    # What the completion offers is what the program takes.
    problems = []
    for command in [""] + commands:
        words = ["dispcode-cli"] + ([command] if command else []) + ["--"]
        _, _, got = bash_complete(script, words)
        expected = help_options(cli, command) | ({"--"} if command else set())
        if set(got) != expected:
            problems.append(f"{command or 'program'}: offers {sorted(got)}, takes {sorted(expected)}")
    _, _, got = bash_complete(script, ["dispcode-cli", ""])
    if set(got) != set(commands) | {"--help", "--version"}:
        problems.append(f"offers {sorted(got)} for a command, the commands are {commands}")
    report("bash_completion_offers_every_option_of_the_help", problems)
    failures += bool(problems)
    return failures


def run_fish_completion(cli, commands, script):
    fish = shutil.which("fish")
    if fish is None:
        report("fish_completion", ["fish is not installed"])
        return 1

    def complete(line):
        done = subprocess.run([fish, "--no-config", "-c", f"source {script}; complete -C '{line}'"],
                              capture_output=True, env=clean_env())
        return done.returncode, done.stderr, [w.split("\t")[0] for w in done.stdout.decode().splitlines()]

    problems = []
    for command in commands:
        status, stderr, got = complete(f"dispcode-cli {command} --")
        expected = help_options(cli, command)
        if status != 0 or stderr or set(got) != expected:
            problems.append(f"{command}: status {status}, stderr {stderr!r}, offers {sorted(got)}, "
                            f"takes {sorted(expected)}")
    for line, expected in [
        ("dispcode-cli ", set(commands)),
        ("dispcode-cli lcd --format ", {"dt", "db", "retlw", "c", "cstring"}),
        ("dispcode-cli lcd --rom ", {"cyrillic", "a00", "a02"}),
        ("dispcode-cli reorder --encoding ", {"utf-8", "cp1251"}),
        ("dispcode-cli font --format ", {"c", "arduino", "retlw", "dt", "db", "lines"}),
    ]:
        _, _, got = complete(line)
        if set(got) != expected:
            problems.append(f"{line!r}: offers {sorted(got)}, expected {sorted(expected)}")
    report("fish_completion_offers_commands_options_and_values", problems)
    return bool(problems)


def run_zsh_completion(cli, commands, completions):
    zsh = shutil.which("zsh")
    if zsh is None:
        report("zsh_completion", ["zsh is not installed"])
        return 1
    driver = os.path.join(os.path.dirname(os.path.abspath(__file__)), "zsh_complete.zsh")

    def complete(line):
        done = subprocess.run([zsh, "-f", driver, completions, line], capture_output=True,
                              env=clean_env(), timeout=60)
        return set(done.stdout.decode().split())

    problems = []
    for command in [""] + commands:
        line = "dispcode-cli " + (command + " " if command else "") + "--"
        got = complete(line)
        if got != help_options(cli, command):
            problems.append(f"{line!r}: offers {sorted(got)}, takes {sorted(help_options(cli, command))}")
    for line, expected in [
        ("dispcode-cli ", set(commands)),
        ("dispcode-cli lcd --format ", {"dt", "db", "retlw", "c", "cstring"}),
        ("dispcode-cli lcd --rom ", {"cyrillic", "a00", "a02"}),
        ("dispcode-cli reorder --input-encoding=", {"utf-8", "cp1251"}),
        ("dispcode-cli font --format ", {"c", "arduino", "retlw", "dt", "db", "lines"}),
    ]:
        got = complete(line)
        if got != expected:
            problems.append(f"{line!r}: offers {sorted(got)}, expected {sorted(expected)}")
    report("zsh_completion_offers_commands_options_and_values", problems)
    return bool(problems)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--makefile", required=True)
    parser.add_argument("--man", action="append", default=[], help="a man page, built")
    parser.add_argument("--completions", help="the folder of the shell completions")
    parser.add_argument("suite", choices=["cases", "stream", "makefile", "docs"])
    options = parser.parse_args()
    cli = os.path.abspath(options.cli)
    if options.suite == "cases":
        failures = run_cases(cli, options.version)
    elif options.suite == "stream":
        failures = run_stream(cli)
    elif options.suite == "docs":
        failures = run_docs(cli, [os.path.abspath(m) for m in options.man],
                            os.path.abspath(options.completions), options.makefile)
    else:
        failures = run_makefile(cli, options.makefile)
    print(f"{failures} failed" if failures else "all passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
