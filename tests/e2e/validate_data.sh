#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo pass their validators, carry one application
# id between them, and say what the menus need: a Russian name and comment beside the
# English ones, and the Utility and Development categories.
#
# usage: validate_data.sh DATA_DIR
set -euo pipefail
export LC_ALL=C.UTF-8
data=${1:?usage: validate_data.sh DATA_DIR}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

shopt -s nullglob
desktops=("$data"/*.desktop)
metainfos=("$data"/*.metainfo.xml)
((${#desktops[@]} == 1)) || fail "expected one .desktop file in $data, found ${#desktops[@]}"
((${#metainfos[@]} == 1)) || fail "expected one .metainfo.xml file in $data, found ${#metainfos[@]}"
desktop=${desktops[0]}
metainfo=${metainfos[0]}
id=$(basename "$desktop" .desktop)

# desktop-file-validate exits 0 on warnings; a warning is a fault here too. Hints are advice.
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
if grep -E ': (error|warning):' <<<"$out"; then fail "desktop-file-validate found faults"; fi
echo "desktop-file-validate: ok${out:+ ($out)}"

appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $metainfo"

key() {
    sed -n "s/^$1=//p" "$desktop" | head -n 1
}
[[ "$id" =~ ^[a-z0-9]+(\.[A-Za-z0-9_-]+){2,}$ ]] || fail "$id is no reverse-DNS id"
[[ "$(key Icon)" == "$id" ]] || fail "Icon= is '$(key Icon)', not the id $id"
[[ -n "$(key 'Name\[ru\]')" && -n "$(key Name)" ]] || fail "Name and Name[ru] are both needed"
[[ -n "$(key 'Comment\[ru\]')" && -n "$(key Comment)" ]] || fail "Comment and Comment[ru] are both needed"
for k in 'Name\[ru\]' 'Comment\[ru\]'; do
    grep -qP '[\x{0400}-\x{04FF}]' <<<"$(key "$k")" || fail "${k//\\/} holds no Cyrillic"
done
categories=";$(key Categories)"
for c in Utility Development; do
    [[ "$categories" == *";$c;"* ]] || fail "Categories lack $c"
done
[[ "$(key Exec)" == dispcode* ]] || fail "Exec= does not start dispcode"

grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $id.desktop"
[[ "$(basename "$metainfo" .metainfo.xml)" == "$id" ]] || fail "the metainfo file is not named after $id"
echo "one id: $id"
