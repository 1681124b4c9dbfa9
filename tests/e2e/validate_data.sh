#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo pass their validators, carry one application
# id between them, and say what the menus need: a Russian name and comment beside the
# English ones, one main category (Development) with Electronics beside it, and the metainfo's
# license, links, screenshot and release notes.
#
# usage: validate_data.sh DATA_DIR
set -euo pipefail
export LC_ALL=C.UTF-8
# shellcheck source=tests/e2e/requires.sh
source "$(dirname "${BASH_SOURCE[0]}")/requires.sh"
e2e_require desktop-file-validate appstreamcli xmllint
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

# desktop-file-validate exits 0 on warnings and hints; both are faults here too (a hint names,
# for example, a second main category, which puts the entry into two menus).
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
[[ -z "$out" ]] || fail "desktop-file-validate: $out"
echo "desktop-file-validate: ok"

# Every remark of the pedantic validation is a fault, but one: the id's upper-case letter.
# The id is written as desktop application ids usually are (org.gnome.Calculator), and the
# desktop entry, the icon and the Wayland app id all carry it; AppStream only mentions the
# capital at the pedantic level.
out=$(appstreamcli validate --pedantic --no-net --no-color "$metainfo" 2>&1) ||
    fail "appstreamcli rejects $metainfo: $out"
remarks=$(grep -E '^[EWIP]: ' <<<"$out" | grep -v ': cid-contains-uppercase-letter ' || true)
[[ -z "$remarks" ]] || fail "appstreamcli validate --pedantic: $remarks"
echo "appstreamcli validate --pedantic: ok"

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
for c in Development Electronics; do
    [[ "$categories" == *";$c;"* ]] || fail "Categories lack $c"
done
[[ "$(key Exec)" == dispcode* ]] || fail "Exec= does not start dispcode"

grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $id.desktop"
[[ "$(basename "$metainfo" .metainfo.xml)" == "$id" ]] || fail "the metainfo file is not named after $id"
echo "one id: $id"

# What software centres show besides the texts. The XPath queries need no network.
xml() {
    xmllint --xpath "$1" "$metainfo" 2>/dev/null
}
[[ "$(xml 'string(/component/project_license)')" == MIT ]] || fail "project_license is not MIT"
[[ "$(xml 'string(/component/metadata_license)')" == CC0-1.0 ]] || fail "metadata_license is not CC0-1.0"
[[ -n "$(xml 'string(/component/developer_name)')" ]] || fail "no developer_name"
for t in homepage bugtracker; do
    [[ "$(xml "string(/component/url[@type='$t'])")" == https://* ]] || fail "no $t URL"
done
[[ -n "$(xml 'string(/component/screenshots/screenshot[@type="default"]/caption)')" ]] ||
    fail "the default screenshot has no caption"
[[ "$(xml 'string(/component/screenshots/screenshot[@type="default"]/image)')" == https://*/screenshot.png ]] ||
    fail "the default screenshot is not the published screenshot.png"
for b in dispcode dispcode-cli; do
    [[ "$(xml "count(/component/provides/binary[.='$b'])")" == 1 ]] || fail "<provides> lacks $b"
done
[[ -n "$(xml 'string(/component/releases/release[@version="1.0.0"]/description)')" ]] ||
    fail "release 1.0.0 has no notes"
echo "metainfo: license, links, screenshot, provides and release notes: ok"
