#!/usr/bin/env bash
# Cross-builds the core libraries and dispcode-cli.exe for 64-bit Windows with MinGW-w64 into
# build-windows/ (or $DISPCODE_WINDOWS_BUILD). The program is linked statically and runs on
# Windows 10 or later with no DLL beside it. The window needs Qt for Windows and is not built.
# Further arguments go to CMake's configure step (-DDISPCODE_WERROR=ON, say).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/setup.sh >&2
build=${DISPCODE_WINDOWS_BUILD:-build-windows}
# Stripped, and with no link time in the program's header, so that the same sources give the
# same program.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DDISPCODE_BUILD_APP=OFF -DBUILD_TESTING=OFF "-DCMAKE_EXE_LINKER_FLAGS_RELEASE=-s -Wl,--no-insert-timestamp" \
    "$@" >/dev/null
# The progress goes to standard error: standard output is the path of the program alone.
cmake --build "$build" -j "${DISPCODE_JOBS:-6}" >&2

exe="$build/cli/dispcode-cli.exe"
# Every DLL the program loads must come with Windows itself.
unexpected=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' |
    grep -viE '^(kernel32|user32|shell32|advapi32|msvcrt|api-ms-win-[a-z0-9-]+|ucrtbase)\.dll$' || true)
if [[ -n "$unexpected" ]]; then
    echo "build-windows: $exe needs DLLs that Windows does not bring: $unexpected" >&2
    exit 1
fi
echo "$exe"
