#!/usr/bin/env python3
"""dispcode-cli lcd on the module's ROM (--rom) and with CGRAM glyphs (--cgram), run as a
process.

Suites:
  cases     the table below: command line, files, standard input, expected standard output
            (exact), fragments of standard error, exit status
  makefile  the README's Makefile rule for a CGRAM-backed MPASM string table, run by make
  readme    the README's examples of --rom and --cgram: each "$ command" gives what is printed
            under it (standard output and error together); "$ cat FILE" first writes FILE

The expected codes come from the datasheets' tables as written out here, and the expected
load tables from the glyphs drawn here, dot by dot.
"""

import argparse
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

from harness import (Case, captured, case_problems, clean_env, exit_status, program, report,
                     run_case)


def u(text):
    return text.encode("utf-8")


def cp1251(text):
    return text.encode("cp1251")


def items(codes):
    return ", ".join(f"0x{c:02X}" for c in codes)


def glyph_rows(drawing):
    """The eight bytes of a glyph drawn as seven rows of "#" and "." (the cursor row empty)."""
    rows = drawing.split()
    assert len(rows) == 7 and all(len(r) == 5 for r in rows)
    return [int(r.replace("#", "1").replace(".", "0"), 2) for r in rows] + [0]


# The glyphs the cases meet, as they should look.
PE = glyph_rows("##### #...# #...# #...# #...# #...# #...#")
I = glyph_rows("..... ..... #...# #..## #.#.# ##..# #...#")
VE = glyph_rows("..... ..... ####. #...# ####. #...# ####.")
TE = glyph_rows("..... ..... ##### ..#.. ..#.. ..#.. ..#..")
YI = glyph_rows(".#.#. ..... .###. ..#.. ..#.. ..#.. .###.")
EURO = glyph_rows("..### .#... ####. .#... ####. .#... ..###")
YU = glyph_rows("..... ..... #..#. #.#.# ###.# #.#.# #..#.")
GE = glyph_rows("..... ..... ##### #.... #.... #.... #....")
YE = glyph_rows(".###. #...# #.... ####. #.... #...# .###.")
# The user's own drawing of Є in the glyph file of the cases, and of a tilde.
MY_YE = glyph_rows("..##. .#... #.... ####. #.... .#... ..##.")
TILDE = glyph_rows(".#.#. #.#.. ..... ..... ..... ..... .....")


def dt_glyph(slot, char, rows):
    return f"dt {items(rows)}; CGRAM {slot}: {char}\n"


def file_of(char, rows):
    drawn = [format(r, "05b").replace("1", "#").replace("0", ".") for r in rows]
    return char + "\n" + "\n".join(drawn) + "\n"


# Russian letters drawn like a Latin one, which take its code on every ROM.
LOOK_ALIKES = {"А": "A", "В": "B", "Е": "E", "К": "K", "М": "M", "Н": "H", "О": "O", "Р": "P",
               "С": "C", "Т": "T", "Х": "X", "Ь": "b", "а": "a", "е": "e", "о": "o", "р": "p",
               "с": "c", "у": "y", "х": "x"}
LOOK_ALIKE_TEXT = "".join(LOOK_ALIKES)
LOOK_ALIKE_LINE = u(f"dt {items(ord(c) for c in LOOK_ALIKES.values())}; {LOOK_ALIKE_TEXT}\n")

# A02's own Cyrillic capitals, from its table.
A02_CAPITALS = {"Б": 0x80, "Д": 0x81, "Ж": 0x82, "З": 0x83, "И": 0x84, "Й": 0x85, "Л": 0x86,
                "П": 0x87, "У": 0x88, "Ц": 0x89, "Ч": 0x8A, "Ш": 0x8B, "Щ": 0x8C, "Ъ": 0x8D,
                "Ы": 0x8E, "Э": 0x8F, "Ю": 0xAC, "Я": 0xAD, "Г": 0x92, "Ф": 0xD8, "Ё": 0xCB}
A02_TEXT = "".join(A02_CAPITALS)

GLYPH_FILE = u(file_of("Є", MY_YE) + "\r\n" + file_of("~", TILDE)).replace(b"\n", b"\r\n")

CASES = [
    # The ROMs
    Case("cyrillic_is_the_default", ["lcd", "Привет"],
         stdout=u("dt 0xA8, 0x70, 0xB8, 0xB3, 0x65, 0xBF; Привет\n")),
    Case("cyrillic_named", ["lcd", "--rom", "cyrillic", "ЖКИ"],
         stdout=u("dt 0xA3, 0x4B, 0xA5; ЖКИ\n")),
    Case("a00_look_alikes", ["lcd", "--rom", "a00", LOOK_ALIKE_TEXT], stdout=LOOK_ALIKE_LINE),
    Case("a02_look_alikes", ["lcd", "--rom", "a02", LOOK_ALIKE_TEXT], stdout=LOOK_ALIKE_LINE),
    Case("a02_capitals", ["lcd", "--rom", "a02", A02_TEXT],
         stdout=u(f"dt {items(A02_CAPITALS.values())}; {A02_TEXT}\n")),
    Case("a00_ascii_with_yen_and_arrow_places_blank", ["lcd", "--rom", "a00", "--", "a\\b~c{|}"],
         stdout=u(f"dt {items([0x61, 0x20, 0x62, 0x20, 0x63, 0x7B, 0x7C, 0x7D])}; a\\b~c{{|}}\n"),
         stderr=['argument 1, column 2: "\\" (U+005C) is shown as a blank', "and 1 more"],
         warnings=1),
    Case("a02_backslash_and_tilde_are_there", ["lcd", "--rom", "a02", "--", "\\~°"],
         stdout=u("dt 0x5C, 0x7E, 0xB0; \\~°\n")),
    # Where the backslash has a code of its own, an escape is still read as one.
    Case("a02_escapes_with_a_backslash_of_its_own", ["lcd", "--rom", "a02", "--escapes"],
         stdin=b"a\\x41\\\\\n", stdout=u("dt 0x61, 0x41, 0x5C; a\\x41\\\\\n")),
    Case("a00_degree_is_0xdf", ["lcd", "--rom", "a00", "25°C"],
         stdout=u("dt 0x32, 0x35, 0xDF, 0x43; 25°C\n")),
    Case("rom_upper_case_taken", ["lcd", "--rom", "A02", "Ю"], stdout=u("dt 0xAC; Ю\n")),
    Case("rom_unknown", ["lcd", "--rom", "a01", "x"], stdout=b"", stderr=["--rom"], status=2),
    # A Russian letter the ROM lacks, without --cgram: an error listing them, nothing of the
    # text written.
    Case("a00_lacking_letters_listed", ["lcd", "--rom", "a00", "Да", "Привет, мир"],
         stdout=b"", status=1,
         stderr=['^dispcode-cli: argument 1, column 1: the a00 ROM lacks "Д" (U+0414); '
                 "--cgram shows it from a glyph of its own"]),
    Case("a00_lacking_letters_each_once", ["lcd", "--rom", "a00"], stdin=u("ok\nПривет, мир\n"),
         stdout=b"dt 0x6F, 0x6B; ok\n", status=1,
         stderr=['^<stdin>:2:1: the a00 ROM lacks "П" (U+041F), "и" (U+0438), "в" (U+0432), '
                 '"т" (U+0442) and "м" (U+043C); --cgram shows them from glyphs of their own']),
    Case("a02_lacks_small_letters", ["lcd", "--rom", "a02", "Юг"], stdout=b"", status=1,
         stderr=['the a02 ROM lacks "г" (U+0433)']),
    # One rule for blanks: the no-break space is a space, no character the display lacks.
    Case("no_break_space_no_warning", ["lcd", "A\u00a0B"], stdout=u("dt 0x41, 0x20, 0x42; A\u00a0B\n")),
    Case("no_break_space_no_warning_on_a00", ["lcd", "--rom", "a00", "--strict", "A\u00a0B"],
         stdout=u("dt 0x41, 0x20, 0x42; A\u00a0B\n")),
    Case("cyrillic_blank_names_cgram_when_a_glyph_exists", ["lcd", "Їжак"],
         stdout=u("dt 0x20, 0xB6, 0x61, 0xBA; Їжак\n"),
         stderr=['"Ї" (U+0407) is shown as a blank on the display (--cgram shows it from a glyph '
                 "of its own)"], warnings=1),
    Case("cyrillic_blank_without_glyph_no_hint", ["lcd", "5 ¤"],
         stdout=u("dt 0x35, 0x20, 0x20; 5 ¤\n"), stderr=["is shown as a blank", "!--cgram"],
         warnings=1),
    # CGRAM: load table first, codes in order of first use over the whole run.
    Case("a00_cgram", ["lcd", "--rom", "a00", "--cgram", "Привет"],
         stdout=u(dt_glyph(0, "П", PE) + dt_glyph(1, "и", I) + dt_glyph(2, "в", VE)
                  + dt_glyph(3, "т", TE)
                  + f"dt {items([0, 0x70, 1, 2, 0x65, 3])}; Привет\n")),
    Case("cgram_shared_by_all_texts", ["lcd", "--rom", "a00", "--cgram"],
         stdin=u("Пир\r\nМир\r\nТвит\r\n"),
         stdout=u(dt_glyph(0, "П", PE) + dt_glyph(1, "и", I) + dt_glyph(2, "в", VE)
                  + dt_glyph(3, "т", TE)
                  + f"dt {items([0, 1, 0x70])}; Пир\n"
                  + f"dt {items([0x4D, 1, 0x70])}; Мир\n"
                  + f"dt {items([0x54, 2, 1, 3])}; Твит\n")),
    Case("cyrillic_cgram_only_for_what_it_lacks", ["lcd", "--cgram", "Їжак €5"],
         stdout=u(dt_glyph(0, "Ї", YI) + dt_glyph(1, "€", EURO)
                  + f"dt {items([0, 0xB6, 0x61, 0xBA, 0x20, 1, 0x35])}; Їжак €5\n")),
    Case("cgram_nothing_needed_no_table", ["lcd", "--rom", "a00", "--cgram", "OK"],
         stdout=b"dt 0x4F, 0x4B; OK\n"),
    Case("cgram_with_nul_uses_the_second_codes", ["lcd", "--rom", "a02", "--cgram", "--nul", "юг"],
         stdout=u(dt_glyph(0, "ю", YU) + dt_glyph(1, "г", GE) + "dt 0x08, 0x09, 0x00; юг\n")),
    Case("cgram_nine_characters_fail_and_write_nothing",
         ["lcd", "--rom", "a00", "--cgram", "бвгд", "жзийл"], stdout=b"", status=1,
         stderr=['^dispcode-cli: the texts need glyphs for 9 characters, and CGRAM holds 8: '
                 '"б" (U+0431), "в" (U+0432), "г" (U+0433), "д" (U+0434), "ж" (U+0436), '
                 '"з" (U+0437), "и" (U+0438), "й" (U+0439) and "л" (U+043B)'], warnings=0),
    Case("cgram_eight_characters_fit", ["lcd", "--rom", "a00", "--cgram", "--format", "c", "бвгд",
                                        "жзий"], stdout=None),
    Case("cgram_char_without_glyph_still_blank", ["lcd", "--rom", "a00", "--cgram", "№1"],
         stdout=b"dt 0x20, 0x31; \xe2\x84\x961\n", stderr=['"№" (U+2116) is shown as a blank',
                                                          "!--cgram"], warnings=1),
    Case("cgram_strict_refuses_char_without_glyph",
         ["lcd", "--rom", "a00", "--cgram", "--strict", "Ж№"], stdout=b"", status=1,
         stderr=["column 2:", "(--strict)"]),
    Case("cgram_escapes_are_codes", ["lcd", "--rom", "a00", "--cgram", "--escapes", "\\x7EЖ"],
         stdout=u(dt_glyph(0, "Ж", glyph_rows("#.#.# #.#.# #.#.# .###. #.#.# #.#.# #.#.#"))
                  + "dt 0x7E, 0x00; \\x7EЖ\n")),
    Case("cgram_retlw", ["lcd", "--rom", "a02", "--cgram", "--format", "retlw", "Юг"],
         stdout=u("; CGRAM 0: г\n"
                  + "".join(f"retlw 0x{r:02X} ; {format(r, '05b').replace('1', '#').replace('0', '.')}\n"
                            for r in GE)
                  + "retlw 0xAC ; Ю\nretlw 0x00 ; г\n")),
    Case("cgram_c_and_cstring", ["lcd", "--rom", "a02", "--cgram", "--format", "cstring", "г"],
         stdout=u("\"" + "".join(f"\\x{r:02X}" for r in GE) + "\" /* CGRAM 0: г */\n"
                  + "\"\\x00\" /* г */\n")),
    Case("cgram_comment_in_cp1251", ["lcd", "--rom", "a02", "--cgram", "--encoding", "cp1251", "г"],
         stdout=cp1251(dt_glyph(0, "г", GE) + "dt 0x00; г\n")),
    # The user's glyphs
    Case("glyph_file_replaces_and_adds",
         ["lcd", "--cgram", "--glyphs", "my.txt", "--", "Є~"], files={"my.txt": GLYPH_FILE},
         stdout=u(dt_glyph(0, "Є", MY_YE) + dt_glyph(1, "~", TILDE) + "dt 0x00, 0x01; Є~\n")),
    Case("glyph_file_only_for_what_the_rom_lacks",
         ["lcd", "--rom", "a02", "--cgram", "--glyphs", "my.txt", "--", "~"],
         files={"my.txt": GLYPH_FILE}, stdout=u("dt 0x7E; ~\n")),
    Case("glyph_file_in_cp1251", ["lcd", "--cgram", "--input-encoding", "cp1251", "--glyphs",
                                  "my.txt", "--", "Є"],
         files={"my.txt": cp1251(file_of("Є", MY_YE))},
         stdout=cp1251(dt_glyph(0, "Є", MY_YE) + "dt 0x00; Є\n")),
    Case("glyph_file_with_byte_order_mark", ["lcd", "--cgram", "--glyphs", "my.txt", "Є"],
         files={"my.txt": b"\xef\xbb\xbf" + u(file_of("Є", MY_YE))},
         stdout=u(dt_glyph(0, "Є", MY_YE) + "dt 0x00; Є\n")),
    Case("glyph_file_bad_row_named", ["lcd", "--cgram", "--glyphs", "my.txt", "Є"],
         files={"my.txt": u(file_of("Є", MY_YE).replace("####.", "##*#.", 1))},
         stdout=b"", status=1, stderr=["^my.txt:5:3: row 4 of the glyph"]),
    Case("glyph_file_short_glyph_named", ["lcd", "--cgram", "--glyphs", "my.txt", "Є"],
         files={"my.txt": u("Є\n.###.\n#...#\n")}, stdout=b"", status=1,
         stderr=["^my.txt:3:6: the glyph ends after 2 of its 8 rows"]),
    Case("glyph_file_head_of_two_characters", ["lcd", "--cgram", "--glyphs", "my.txt", "Є"],
         files={"my.txt": u("ЄЄ\n")}, stdout=b"", status=1, stderr=["^my.txt:1:2: "]),
    Case("glyph_file_not_utf8", ["lcd", "--cgram", "--glyphs", "my.txt", "Є"],
         files={"my.txt": b"\xaa\n"}, stdout=b"", status=1, stderr=["^my.txt:1:1: "]),
    Case("glyph_file_missing", ["lcd", "--cgram", "--glyphs", "none.txt", "Є"], stdout=b"",
         status=1, stderr=["none.txt"]),
    Case("glyphs_need_cgram", ["lcd", "--glyphs", "my.txt", "Є"], stdout=b"", status=2,
         stderr=["--cgram"]),
    Case("preview_needs_cgram", ["lcd", "--preview", "Є"], stdout=b"", status=2,
         stderr=["--cgram"]),
]

# Preview on standard error: the glyph drawn, which is no message line.
PREVIEW_CASES = [
    ("preview_in_blocks", ["--preview"], "CGRAM 0: Ї\n" + "".join(
        format(r, "05b").replace("1", "\u2588").replace("0", "\u00b7") + "\n" for r in YI)),
    ("preview_in_ascii", ["--preview", "--ascii-art"], "CGRAM 0: Ї\n" + "".join(
        format(r, "05b").replace("1", "#").replace("0", ".") + "\n" for r in YI)),
]


def run_cases(cli):
    for case in CASES:
        status, stdout, stderr = run_case(cli, case)
        problems = case_problems(case, status, stdout, stderr)
        report(case.name, problems)

    for name, options, expected in PREVIEW_CASES:
        done = captured(program(cli) + ["lcd", "--cgram"] + options + ["Ї"],
                              env=clean_env(), timeout=30)
        problems = []
        if done.returncode != 0 or done.stdout != u(dt_glyph(0, "Ї", YI) + "dt 0x00; Ї\n"):
            problems.append(f"exit status {done.returncode}, stdout {done.stdout!r}")
        if done.stderr.decode("utf-8", "replace") != expected:
            problems.append(f"stderr {done.stderr.decode('utf-8', 'replace')!r}\n"
                            f"    expected {expected!r}")
        report(name, problems)


def run_makefile(cli, makefile):
    """The rule as the README shows it, run by make on a text file as an editor saves it."""
    with open(makefile, "rb") as f:
        rule = f.read()
    readme = os.path.join(os.path.dirname(os.path.abspath(makefile)), "..", "..", "README.md")
    with open(readme, "rb") as f:
        shown = rule[rule.index(b"SHELL :=") :] in f.read()
    report("cgram_makefile_rule_is_the_readmes", [] if shown else [f"README.md lacks {makefile}"])
    make = shutil.which("make")
    if make is None:
        report("cgram_makefile", ["make is not installed"])
        return
    with tempfile.TemporaryDirectory() as work:
        shutil.copy(makefile, os.path.join(work, "Makefile"))
        with open(os.path.join(work, "messages.txt"), "wb") as f:
            f.write(u("Привет\r\nТемп 25°C\r\n"))
        done = subprocess.run([make, "-s", f"DISPCODE_CLI={shlex.join(program(cli))}",
                               "messages.inc"], cwd=work, capture_output=True)
        problems = []
        if done.returncode != 0:
            problems.append(f"make failed: {done.stderr!r}")
        else:
            with open(os.path.join(work, "messages.inc"), "rb") as f:
                got = f.read()
            em = glyph_rows("..... ..... #...# ##.## #.#.# #...# #...#")
            pe_small = glyph_rows("..... ..... ##### #...# #...# #...# #...#")
            expected = cp1251(
                "CgramTable:\n"
                + "".join("\t" + dt_glyph(k, c, rows) for k, (c, rows) in
                          enumerate([("П", PE), ("и", I), ("в", VE), ("т", TE), ("м", em),
                                     ("п", pe_small)]))
                + "CgramEnd:\nStrings:\n"
                + f"\tdt {items([8, 0x70, 9, 10, 0x65, 11, 0])}; Привет\n"
                + f"\tdt {items([0x54, 0x65, 12, 13, 0x20, 0x32, 0x35, 0xDF, 0x43, 0])}; Темп 25°C\n"
            )
            if got != expected:
                problems.append(f"messages.inc {got!r}\n    expected {expected!r}")
        report("cgram_makefile_builds_include", problems)

        with open(os.path.join(work, "many.txt"), "wb") as f:
            f.write(u("бвгд\nжзийл\n"))
        done = subprocess.run([make, "-s", f"DISPCODE_CLI={shlex.join(program(cli))}",
                               "many.inc"], cwd=work, capture_output=True)
        problems = []
        if done.returncode == 0:
            problems.append("make succeeded with 9 glyphs")
        if os.path.exists(os.path.join(work, "many.inc")):
            problems.append("the failed build leaves many.inc")
        report("cgram_makefile_stops_when_cgram_is_full", problems)


def readme_examples(readme):
    """The blocks of the README's part on ROMs and CGRAM glyphs, each a list of lines."""
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    part = text[text.index("**The module's ROM**") : text.index("**Reordering pattern lines**")]
    return [block.split("\n")[1:-1] for block in part.split("```")[1::2]]


def run_readme(cli):
    readme = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "README.md")
    env = clean_env()
    env["PATH"] = os.path.dirname(cli) + os.pathsep + env["PATH"]
    problems = []
    seen = 0
    with tempfile.TemporaryDirectory() as work:
        for block in readme_examples(readme):
            steps = []
            for line in block:
                if line.startswith("$ "):
                    steps.append((line[2:], []))
                elif steps:
                    steps[-1][1].append(line)
            for command, lines in steps:
                expected = "".join(line + "\n" for line in lines)
                seen += 1
                if command.startswith("cat "):
                    with open(os.path.join(work, command[4:]), "w", encoding="utf-8") as f:
                        f.write(expected)
                    continue
                done = subprocess.run(["bash", "-c", command + " 2>&1"], cwd=work, env=env,
                                      capture_output=True)
                got = done.stdout.decode("utf-8", "replace")
                if got != expected:
                    problems.append(f"$ {command}\n    gave {got!r}\n    README {expected!r}")
    if seen == 0:
        problems.append("no examples found")
    report("readme_rom_and_cgram_examples_give_what_they_show", problems)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--makefile", required=True)
    parser.add_argument("suite", choices=["cases", "makefile", "readme"])
    options = parser.parse_args()
    cli = os.path.abspath(options.cli)
    if options.suite == "cases":
        run_cases(cli)
    elif options.suite == "readme":
        run_readme(cli)
    else:
        run_makefile(cli, os.path.abspath(options.makefile))
    return exit_status()


if __name__ == "__main__":
    sys.exit(main())
