#!/usr/bin/env python3
"""Writes THIRD-PARTY.txt for the Windows zip: the notices of the code that the static
dispcode-cli.exe carries besides its own, taken from the Debian copyright files of the
packages that provided that code to the build, so that the texts are those of the very
versions linked. What is linked: the CLI11 headers; from MinGW-w64's runtime, the start-up
code and libmingw32, libmingwex's I/O and its gdtoa number conversions, and libpthread
(winpthreads); libstdc++ and libgcc from GCC. No regular-expression library: Debian has no
RE2 for MinGW-w64, and the Windows build takes --match as plain text.

A paragraph that a package no longer carries ends the script with an error, so that a changed
toolchain is looked at instead of shipping stale notices.

usage: third-party-notices.py OUT
"""
import subprocess
import sys

DOC = "/usr/share/doc/{}/copyright"

# (heading, package, the "Files:" paragraphs of its machine-readable copyright file to take)
DEP5 = [
    ("CLI11, the command-line parser (compiled in from its headers)", "libcli11-dev", ["*"]),
    ("MinGW-w64 runtime: start-up code, libmingw32 and libmingwex", "mingw-w64-x86-64-dev",
     ["*", "mingw-w64-crt/crt/*", "mingw-w64-crt/gdtoa/*", "mingw-w64-crt/gdtoa/qnan.c"]),
    ("MinGW-w64 winpthreads (libpthread)", "mingw-w64-x86-64-dev",
     ["mingw-w64-libraries/winpthreads/*", "mingw-w64-libraries/winpthreads/include/pthread.h"]),
]
GCC = "gcc-mingw-w64-x86-64-posix-runtime"


def paragraphs(path):
    with open(path, encoding="utf-8") as f:
        return [p for p in f.read().split("\n\n") if p.strip()]


def field(par, name):
    """The value of NAME in a paragraph, its continuation lines included."""
    lines = par.split("\n")
    for i, line in enumerate(lines):
        if line.startswith(name + ":"):
            value = [line[len(name) + 1:].strip()]
            for more in lines[i + 1:]:
                if not more.startswith(" "):
                    break
                value.append(more)
            return value
    return None


def licence_text(pars, name):
    for par in pars:
        value = field(par, "License")
        if value and value[0] == name and len(value) > 1 and field(par, "Files") is None:
            return value[1:]
    return None


def version(package):
    return subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], check=True,
                          capture_output=True, text=True).stdout


def dep5_section(heading, package, wanted):
    path = DOC.format(package)
    pars = paragraphs(path)
    out = [heading, "=" * len(heading), f"From {path} (Debian package {package} {version(package)}).", ""]
    for files in wanted:
        par = next((p for p in pars if (field(p, "Files") or [""])[0] == files), None)
        if par is None:
            sys.exit(f"third-party-notices: {path} has no paragraph for Files: {files}")
        copyright_ = field(par, "Copyright")
        licence = field(par, "License")
        out.append(f"Files: {files}")
        out.append("Copyright: " + "\n".join(copyright_))
        out.append(f"License: {licence[0]}")
        text = licence[1:] or licence_text(pars, licence[0])
        if text is None and licence[0] != "public-domain":
            sys.exit(f"third-party-notices: {path} has no text of the licence {licence[0]}")
        for line in text or []:
            line = line[1:] if line.startswith(" ") else line
            out.append("" if line == "." else line)
        out.append("")
    return out


def gcc_section():
    path = DOC.format(GCC)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    start = text.find("The following runtime libraries are licensed")
    list_end = text.find(" - libgfortran", start)
    exception = text.find("GCC RUNTIME LIBRARY EXCEPTION")
    end = text.find("requirements of the license of GCC.", exception)
    if min(start, list_end, exception, end) < 0:
        sys.exit(f"third-party-notices: {path} no longer reads as expected")
    heading = "GCC's runtime libraries: libstdc++ and libgcc"
    return [heading, "=" * len(heading),
            f"From {path} (Debian package {GCC} {version(GCC)}).", "",
            text[start:text.find("\n", list_end)].rstrip(), "",
            text[exception:end + len("requirements of the license of GCC.")], ""]


def main():
    out = ["Third-party code in dispcode-cli.exe", "====================================", "",
           "dispcode-cli.exe is linked statically. Besides dispcode's own code (LICENSE.txt,",
           "MIT) it carries the code below, under the notices that follow.", ""]
    for heading, package, wanted in DEP5:
        out += dep5_section(heading, package, wanted)
    out += gcc_section()
    with open(sys.argv[1], "w", encoding="utf-8", newline="\r\n") as f:
        f.write("\n".join(out).rstrip("\n") + "\n")


if __name__ == "__main__":
    main()
