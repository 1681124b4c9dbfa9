#!/usr/bin/env bash
# Cross-builds dispcode-cli.exe and its release zip (scripts/release-windows.sh), then runs the
# command-line tests (cli_test.py, remap_test.py, font_test.py and inplace_test.py) against the
# .exe under Wine, with the same expectations as for the Linux build, but for what Wine cannot
# show, which each suite skips with its reason. Part of scripts/test.sh.
#
# One Wine session serves every run: its prefix lives in build-windows/wine (created on the
# first use, a few seconds), and its server and services start once here and stop at the end.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=${DISPCODE_WINDOWS_BUILD:-build-windows}
zip_path=$(bash scripts/release-windows.sh -DDISPCODE_WERROR=ON)
exe=$build/cli/dispcode-cli.exe
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

python3 - "$zip_path" "$exe" "$version" <<'EOF'
import sys
import zipfile

zip_path, exe, version = sys.argv[1:]
with zipfile.ZipFile(zip_path) as z:
    names = sorted(z.namelist())
    if names != ["LICENSE.txt", "THIRD-PARTY.txt", "dispcode-cli.exe", "dispcode-cli.txt"]:
        sys.exit(f"release zip: entries {names}")
    program = z.read("dispcode-cli.exe")
    if program != open(exe, "rb").read():
        sys.exit("release zip: dispcode-cli.exe is not the program that was tested")
    texts = {}
    for name in ("dispcode-cli.txt", "LICENSE.txt", "THIRD-PARTY.txt"):
        raw = z.read(name)
        bare = raw.replace(b"\r\n", b"")
        if b"\n" in bare or b"\r" in bare or not raw.endswith(b"\r\n"):
            sys.exit(f"release zip: {name} has lines that do not end in CR LF")
        texts[name] = raw.decode("utf-8").replace("\r\n", "\n")
    if not z.read("dispcode-cli.txt").startswith(b"\xef\xbb\xbf"):
        sys.exit("release zip: dispcode-cli.txt does not start with a UTF-8 byte order mark")
    readme = texts["dispcode-cli.txt"][1:]
    if not readme.startswith(f"dispcode-cli for 64-bit Windows\n") or f"\nVersion {version}.\n" not in readme:
        sys.exit(f"release zip: dispcode-cli.txt starts {readme[:60]!r}")
    # The Windows text, not the Linux README: calls from both shells, no Markdown, no man page.
    for needed in ("dispcode-cli.exe lcd Привет", ".\\dispcode-cli.exe lcd", "cmd /c ",
                   "--match takes plain text"):
        if needed not in readme:
            sys.exit(f"release zip: dispcode-cli.txt lacks {needed!r}")
    for linux in ("```", "man page", "build/cli", "completion"):
        if linux in readme:
            sys.exit(f"release zip: dispcode-cli.txt speaks of {linux!r}")
    if texts["LICENSE.txt"] != open("LICENSE", encoding="utf-8").read():
        sys.exit("release zip: LICENSE.txt is not LICENSE")
    notices = texts["THIRD-PARTY.txt"]
    for needed in ("CLI11", "License: BSD-3-clause", "License: ZPL-2.1", "winpthreads",
                   "License: expat", "Lucent", "GCC RUNTIME LIBRARY EXCEPTION", "libstdc++"):
        if needed not in notices:
            sys.exit(f"release zip: THIRD-PARTY.txt lacks {needed!r}")
    # The Windows build links no regular-expression engine, and its notices name none.
    if "RE2" in notices or b"re2::" in program or b"RE2" in program:
        sys.exit("release zip: RE2 in the Windows build or its notices")
print(f"release zip: {zip_path}")
EOF

export DISPCODE_WINEPREFIX=$(cd "$build" && pwd)/wine
export DISPCODE_CLI_WINE=$PWD/tests/cli/wine-run.sh
trap 'bash tests/cli/wine-run.sh --stop' EXIT
bash tests/cli/wine-run.sh --start
failed=0
for suite in cases stream makefile; do
    echo "== cli.$suite under Wine"
    python3 tests/cli/cli_test.py --cli "$exe" --version "$version" \
        --makefile tests/cli/strings.mk "$suite" || failed=1
done
for suite in fixtures cases files stream makefile; do
    echo "== cli.remap_$suite under Wine"
    python3 tests/cli/remap_test.py --cli "$exe" "$suite" || failed=1
done
for suite in cases model pipes makefile; do
    echo "== cli.font_$suite under Wine"
    python3 tests/cli/font_test.py --cli "$exe" "$suite" || failed=1
done
echo "== cli.inplace under Wine"
python3 tests/cli/inplace_test.py --cli "$exe" --check-in-place || failed=1
exit "$failed"
