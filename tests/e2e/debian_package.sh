#!/usr/bin/env bash
# The Debian source package in debian/ builds with dpkg-buildpackage -us -uc -b in a scratch
# copy of the sources (without its test run, which the rest of the suite is), lintian finds
# nothing in it at info level, and no tag is overridden, and the package
# is what debian/control promises: the dependencies on the font and the platform plugin, the
# completions where Debian's shells read those of /usr, the licence and changelog of debian/.
# scripts/debian-chroot.sh does the same in a clean chroot with the tests and autopkgtest.
#
# usage: debian_package.sh SOURCE_DIR
set -euo pipefail
export LC_ALL=C.UTF-8
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/requires.sh
source "$here/requires.sh"
e2e_require dpkg-buildpackage dh dpkg-checkbuilddeps dpkg-parsechangelog lintian
source_dir=$(cd "${1:?usage: debian_package.sh SOURCE_DIR}" && pwd)

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/dispcode-debian.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
tree=$scratch/dispcode-$version
mkdir -p "$tree"
if git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
    (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
        tar --null -T - -cf -) | tar -xf - -C "$tree"
else
    (cd "$source_dir" && tar --exclude='./build*' --exclude=./.git -cf - .) | tar -xf - -C "$tree"
fi
(cd "$tree" && dpkg-checkbuilddeps -Pnocheck) >"$scratch/deps.log" 2>&1 ||
    { cat "$scratch/deps.log"; exit 77; }

(cd "$tree" && DEB_BUILD_OPTIONS=nocheck DEB_BUILD_PROFILES=nocheck dpkg-buildpackage -us -uc -b) \
    >"$scratch/build.log" 2>&1 || { tail -n 40 "$scratch/build.log" >&2; fail "dpkg-buildpackage failed"; }
arch=$(dpkg --print-architecture)
deb=$scratch/dispcode_${version}_$arch.deb
[[ -s "$deb" ]] || fail "no $(basename "$deb")"
echo "dpkg-buildpackage -us -uc -b: $(basename "$deb")"
grep -q -- '-D_FORTIFY_SOURCE=2' "$scratch/build.log" && grep -q -- '-Wl,-z,now' "$scratch/build.log" ||
    fail "the build does not pass the hardening flags to the compiler and linker"

lintian --display-info --fail-on error,warning,info "$scratch/dispcode_${version}_$arch.changes" \
    >"$scratch/lintian.log" 2>&1 || { cat "$scratch/lintian.log" >&2; fail "lintian finds tags at info level"; }
grep -E '^[EWIXP]: ' "$scratch/lintian.log" && fail "lintian: tags left"
[[ -e "$tree/debian/lintian-overrides" ]] && fail "debian/lintian-overrides: a tag is hidden"
echo "lintian at info level: clean"

names=$(dpkg-deb -f "$deb" Depends | sed 's/ *([^)]*)//g; s/, */\n/g')
for dep in fonts-liberation2 qt6-qpa-plugins libqt6widgets6 libre2-9 libc6; do
    grep -Fqx "$dep" <<<"$names" || fail "Depends lacks $dep"
done
[[ "$(dpkg-deb -f "$deb" Recommends)" == *qt6-wayland* ]] || fail "the package does not recommend qt6-wayland"
contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for f in ./usr/bin/dispcode ./usr/bin/dispcode-cli ./usr/share/zsh/vendor-completions/_dispcode-cli \
    ./usr/share/fish/vendor_completions.d/dispcode-cli.fish \
    ./usr/share/bash-completion/completions/dispcode-cli ./usr/share/man/man1/dispcode.1.gz \
    ./usr/share/doc/dispcode/copyright ./usr/share/doc/dispcode/changelog.gz; do
    grep -Fqx "$f" <<<"$contents" || fail "the package lacks $f"
done
dpkg-deb -x "$deb" "$scratch/root"
cmp -s "$scratch/root/usr/share/doc/dispcode/copyright" "$source_dir/debian/copyright" ||
    fail "the package's copyright is not debian/copyright"
echo "the package's dependencies and files: ok"
