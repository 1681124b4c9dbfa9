#!/usr/bin/env bash
# Builds dispcode-cli.exe (scripts/build-windows.sh) and packs it into
# build-windows/dispcode-cli-VERSION-windows-x64.zip with its Windows text
# (data/windows/dispcode-cli.txt), LICENSE.txt and THIRD-PARTY.txt, the notices of the code
# linked into it. Prints the zip's path. The zip's entries carry the time of the last commit,
# so that the same sources give the same zip.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=${DISPCODE_WINDOWS_BUILD:-build-windows}
exe=$(bash scripts/build-windows.sh "$@")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

stage=$build/release
rm -rf "$stage"
mkdir -p "$stage"
cp "$exe" "$stage/dispcode-cli.exe"
# Windows text files: CR LF for Notepad on older Windows, and the Windows text in UTF-8 with a
# byte order mark, without which that Notepad reads its Cyrillic examples as ANSI.
crlf() { sed 's/\r$//; s/$/\r/'; }
{
    printf '\xef\xbb\xbf'
    sed "s/@VERSION@/$version/" data/windows/dispcode-cli.txt | crlf
} >"$stage/dispcode-cli.txt"
crlf <LICENSE >"$stage/LICENSE.txt"
python3 scripts/third-party-notices.py "$stage/THIRD-PARTY.txt"
files=(dispcode-cli.exe dispcode-cli.txt LICENSE.txt THIRD-PARTY.txt)

stamp=$(git log -1 --format=%ct 2>/dev/null || date +%s)
(cd "$stage" && touch -d "@$stamp" "${files[@]}")
zip_path=$build/dispcode-cli-$version-windows-x64.zip
rm -f "$zip_path"
(cd "$stage" && TZ=UTC zip -q -X "../$(basename "$zip_path")" "${files[@]}")
echo "$zip_path"
