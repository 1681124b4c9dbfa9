#!/usr/bin/env bash
# Builds dispcode-cli.exe (scripts/build-windows.sh) and packs it with the README's section on
# dispcode-cli, as a Windows text file, into build-windows/dispcode-cli-VERSION-windows-x64.zip.
# Prints the zip's path. The zip's entries carry the time of the last commit, so that the same
# sources give the same zip.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=${DISPCODE_WINDOWS_BUILD:-build-windows}
exe=$(bash scripts/build-windows.sh "$@")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

stage=$build/release
rm -rf "$stage"
mkdir -p "$stage"
cp "$exe" "$stage/dispcode-cli.exe"
# From the section's heading to the next one, with CR LF for Notepad on older Windows.
awk '/^## / { inside = ($0 == "## dispcode-cli") } inside' README.md |
    sed 's/$/\r/' >"$stage/dispcode-cli.txt"
if [[ ! -s "$stage/dispcode-cli.txt" ]]; then
    echo "release-windows: README.md has no section \"## dispcode-cli\"" >&2
    exit 1
fi

stamp=$(git log -1 --format=%ct 2>/dev/null || date +%s)
touch -d "@$stamp" "$stage/dispcode-cli.exe" "$stage/dispcode-cli.txt"
zip_path=$build/dispcode-cli-$version-windows-x64.zip
rm -f "$zip_path"
(cd "$stage" && TZ=UTC zip -q -X "../$(basename "$zip_path")" dispcode-cli.exe dispcode-cli.txt)
echo "$zip_path"
