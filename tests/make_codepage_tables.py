#!/usr/bin/env python3
"""Writes a C++ header with the Windows-1251 and code page 866 tables of Python's codecs.

The core tests check the LCD mapping against these tables, so that the expected values come
from the standard code pages rather than from the code under test.

usage: make_codepage_tables.py OUT.h
"""

import sys

UNDEFINED = 0xFFFFFFFF


def decode_table(codec):
    table = []
    for b in range(256):
        try:
            table.append(ord(bytes([b]).decode(codec)))
        except UnicodeDecodeError:
            table.append(UNDEFINED)
    return table


def array(name, table):
    rows = []
    for i in range(0, 256, 8):
        rows.append("    " + ", ".join("0x%X" % c for c in table[i : i + 8]) + ",")
    return "inline constexpr char32_t %s[256] = {\n%s\n};\n" % (name, "\n".join(rows))


def utf8_array(name, codec):
    """Byte -> its character's UTF-8 bytes, with their count (a NUL among them); empty for an
    undefined byte."""
    rows = []
    for b in range(256):
        try:
            utf8 = bytes([b]).decode(codec).encode("utf-8")
        except UnicodeDecodeError:
            utf8 = b""
        escaped = "".join("\\x%02X" % c for c in utf8)
        rows.append('    std::string_view("%s", %d),' % (escaped, len(utf8)))
    return "inline constexpr std::string_view %s[256] = {\n%s\n};\n" % (name, "\n".join(rows))


def main():
    out = sys.argv[1]
    text = (
        "// Written by make_codepage_tables.py from Python's codecs at build time.\n"
        "#pragma once\n\n"
        "#include <string_view>\n\n"
        "namespace codec_tables {\n\n"
        "// A byte that the code page leaves empty.\n"
        "inline constexpr char32_t kUndefined = 0x%X;\n\n"
        "// Byte -> Unicode code point.\n" % UNDEFINED
        + array("kCp1251ToUnicode", decode_table("cp1251"))
        + "\n"
        + array("kCp866ToUnicode", decode_table("cp866"))
        + "\n// Byte -> the UTF-8 bytes of its character.\n"
        + utf8_array("kCp1251ToUtf8", "cp1251")
        + "\n}  // namespace codec_tables\n"
    )
    with open(out, "w", encoding="ascii") as f:
        f.write(text)


if __name__ == "__main__":
    main()
