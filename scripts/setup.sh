#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/packages.txt that are not installed yet: with
# --build-only those that building and running need, else all of them. Does nothing, quickly,
# when everything is there.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
only=""
[[ "${1:-}" == --build-only ]] && only=build

missing=()
while read -r pkg tag; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    [[ -n "$only" && "$tag" != "$only" ]] && continue
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done <"$here/packages.txt"

((${#missing[@]} == 0)) && exit 0

sudo=()
if ((EUID != 0)); then
    command -v sudo >/dev/null || { echo "setup: run as root, or install sudo" >&2; exit 1; }
    sudo=(sudo)
fi
echo "setup: installing ${missing[*]}"
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
