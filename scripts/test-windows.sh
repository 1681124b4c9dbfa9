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

python3 - "$zip_path" "$exe" <<'EOF'
import sys
import zipfile

zip_path, exe = sys.argv[1:]
with zipfile.ZipFile(zip_path) as z:
    names = sorted(z.namelist())
    if names != ["dispcode-cli.exe", "dispcode-cli.txt"]:
        sys.exit(f"release zip: entries {names}")
    if z.read("dispcode-cli.exe") != open(exe, "rb").read():
        sys.exit("release zip: dispcode-cli.exe is not the program that was tested")
    text = z.read("dispcode-cli.txt")
    lines = text.split(b"\r\n")
    if b"\n" in text.replace(b"\r\n", b"") or not lines[0].startswith(b"## dispcode-cli"):
        sys.exit(f"release zip: dispcode-cli.txt starts {text[:60]!r}, lines not all CR LF")
    if "dispcode-cli lcd Привет".encode() not in text:
        sys.exit("release zip: dispcode-cli.txt lacks the lcd example")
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
