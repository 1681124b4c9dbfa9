#!/usr/bin/env bash
# Builds the Debian package from debian/ as a build daemon would, in a clean Debian 12 minbase
# chroot: only the build dependencies installed (apt-get build-dep), dpkg-buildpackage -us -uc
# -b as an unprivileged user with no display, the hardening flags checked in the build log
# (blhc), lintian at info level, then the package installed and its autopkgtest tests
# (debian/tests) run against it. The packages land in build-debian/.
#
# The base system comes once from the Debian mirror that apt uses here (debootstrap, a few
# minutes) into CHROOT/base and is kept; every run starts from a fresh copy of it, so nothing
# of an earlier run is installed. Needs root, debootstrap and network access to the mirror;
# takes some minutes, and so is not part of scripts/test.sh.
#
#   scripts/debian-chroot.sh [CHROOT]     (default build-debian-chroot/)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
src=$PWD

((EUID == 0)) || { echo "debian-chroot: run as root: debootstrap and chroot need it" >&2; exit 1; }
command -v debootstrap >/dev/null || { echo "debian-chroot: apt-get install debootstrap" >&2; exit 1; }
chroot_dir=$(realpath -m "${1:-build-debian-chroot}")
out=$src/build-debian
version=$(dpkg-parsechangelog -l debian/changelog -S Version)
arch=$(dpkg --print-architecture)

# The mirror of apt's own bookworm source, as this machine reaches Debian.
mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Codename: bookworm' 'Created-By: Packages' \
    2>/dev/null | grep -v -- -security | head -n 1 || true)
mirror=${mirror:-http://deb.debian.org/debian/}

if [[ ! -x "$chroot_dir/base/usr/bin/apt-get" ]]; then
    echo "debian-chroot: debootstrap bookworm from $mirror into $chroot_dir/base"
    rm -rf "$chroot_dir/base.new"
    mkdir -p "$chroot_dir"
    debootstrap --variant=minbase bookworm "$chroot_dir/base.new" "$mirror" >"$chroot_dir/debootstrap.log" 2>&1 ||
        { tail -n 20 "$chroot_dir/debootstrap.log" >&2; exit 1; }
    mv "$chroot_dir/base.new" "$chroot_dir/base"
fi

root=$chroot_dir/run
rm -rf "$root"
echo "debian-chroot: a fresh copy of the base system in $root"
cp -a "$chroot_dir/base" "$root"

# The sources as they stand in the work tree (tracked files, edits included), without builds.
mkdir -p "$root/build/dispcode-$version"
if git rev-parse --git-dir >/dev/null 2>&1; then
    git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$root/build/dispcode-$version"
else
    tar --exclude='./build*' --exclude=./.git -cf - . | tar -xf - -C "$root/build/dispcode-$version"
fi

cat >"$root/build/inside.sh" <<EOF
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
echo "deb $mirror bookworm main" >/etc/apt/sources.list
apt-get update -qq
echo "== build dependencies"
apt-get install -y -qq --no-install-recommends build-essential >/dev/null
apt-get build-dep -y -qq --no-install-recommends /build/dispcode-$version/ >/dev/null
useradd --create-home builder
chown -R builder: /build
echo "== dpkg-buildpackage -us -uc -b"
su builder -c 'cd /build/dispcode-$version && dpkg-buildpackage -us -uc -b' >/build/build.log 2>&1 ||
    { tail -n 60 /build/build.log; exit 1; }
grep -E 'tests passed|tests failed|\*\*\*(Skipped|Failed)' /build/build.log || true
echo "== hardening flags (blhc)"
apt-get install -y -qq --no-install-recommends blhc lintian >/dev/null
# PIE is the compiler's default here, so the log shows no -fPIE; lintian checks the binaries
# for it.
blhc --arch=$arch --bindnow /build/build.log
echo "== lintian at info level"
su builder -c 'lintian --display-info --fail-on error,warning,info /build/dispcode_${version}_$arch.changes'
echo "== autopkgtest against the installed package"
apt-get install -y -qq --no-install-recommends autopkgtest >/dev/null
autopkgtest /build/dispcode_${version}_$arch.deb /build/dispcode-$version -- null
EOF

# in_chroot ROOT: runs ROOT/build/inside.sh in the chroot ROOT, with /proc, /dev and a fresh
# /tmp mounted only inside a mount namespace of its own, so that nothing stays mounted.
in_chroot() {
    unshare --mount --fork bash -c '
        set -e
        root=$1
        [[ -n "$root" && "$root" != / ]]
        mount -t proc proc "$root/proc"
        mount --rbind /dev "$root/dev"
        mount -t tmpfs tmpfs "$root/tmp"
        cp /etc/resolv.conf "$root/etc/resolv.conf"
        exec chroot "$root" /bin/bash /build/inside.sh' bash "$1"
}
in_chroot "$root"

mkdir -p "$out"
cp "$root"/build/dispcode_"$version"_* "$root"/build/*.log "$out"/ 2>/dev/null || true
echo "debian-chroot: the package built, passed lintian and its autopkgtest tests; in $out"

# The README's Installing route on a second fresh copy, its code blocks run as they stand:
# the install to /usr/local, the uninstall lines, the CPack package; then the quick start's
# run.sh, which must find everything it needs already there, and under xvfb-run as the quick
# start says for a machine without a display.
root=$chroot_dir/readme
rm -rf "$root"
echo "debian-chroot: the README's Installing route in a fresh copy, $root"
cp -a "$chroot_dir/base" "$root"
mkdir -p "$root/build/dispcode"
if git rev-parse --git-dir >/dev/null 2>&1; then
    git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$root/build/dispcode"
else
    tar --exclude='./build*' --exclude=./.git -cf - . | tar -xf - -C "$root/build/dispcode"
fi
# The n-th shell block of the Installing section.
block() {
    awk -v want="$1" '/^## / { inside = ($0 == "## Installing") }
        inside && /^```sh$/ { n++; on = (n == want); next }
        on && /^```$/ { on = 0 }
        on' README.md
}
for n in 1 2 3; do
    block "$n" >"$root/build/block$n.sh"
    [[ -s "$root/build/block$n.sh" ]] ||
        { echo "debian-chroot: README.md's Installing section has no shell block $n" >&2; exit 1; }
done
# The packages that the first block installs make folders in /usr/local of their own (Python's
# dist-packages, say); the install's are those that cmake --install makes.
sed '/^cmake --install/,$d' "$root/build/block1.sh" >"$root/build/build.sh"
sed -n '/^cmake --install/,$p' "$root/build/block1.sh" >"$root/build/install.sh"
[[ -s "$root/build/install.sh" ]] || { echo "debian-chroot: the README installs nothing" >&2; exit 1; }
cat >"$root/build/inside.sh" <<EOF
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
echo "deb $mirror bookworm main" >/etc/apt/sources.list
cd /build/dispcode
snapshot() {
    find /usr/local | sort
    if [[ -e /etc/fish ]]; then find /etc/fish | sort; fi
}
echo "== the packages and the build, as the README writes them"
bash -e /build/build.sh >/build/build.log 2>&1 || { tail -n 40 /build/build.log; exit 1; }
snapshot >/build/before.txt
echo "== the install"
bash -e /build/install.sh >/build/install.log 2>&1 || { tail -n 40 /build/install.log; exit 1; }
/usr/local/bin/dispcode-cli --version
/usr/local/bin/dispcode --version
echo "== the uninstall lines"
bash -e /build/block2.sh
snapshot >/build/after.txt
diff /build/before.txt /build/after.txt || { echo "the uninstall leaves /usr/local changed"; exit 1; }
echo "/usr/local as it was before the install"
echo "== the CPack package"
# apt install asks before it installs the dependencies; the answer a user gives.
echo 'APT::Get::Assume-Yes "true";' >/etc/apt/apt.conf.d/90yes
bash -e /build/block3.sh >/build/cpack.log 2>&1 || { tail -n 40 /build/cpack.log; exit 1; }
dpkg-query -W dispcode
/usr/bin/dispcode-cli lcd Привет
apt-get remove -y -qq dispcode >/dev/null
echo "== the quick start's run.sh, with the build packages in place"
./scripts/run.sh --version
echo "== the quick start's way to a virtual X server: xvfb, then xvfb-run -a ./scripts/run.sh"
apt-get install -y -qq xvfb >/dev/null
# The window stays open until it is closed; still running after some seconds, it started.
rc=0
timeout 30 xvfb-run -a ./scripts/run.sh >/build/xvfb-run.log 2>&1 || rc=\$?
if [[ \$rc != 124 ]]; then
    cat /build/xvfb-run.log
    echo "the window did not stay open under xvfb-run (exit status \$rc)"
    exit 1
fi
echo "the window runs under xvfb-run"
EOF
in_chroot "$root"
echo "debian-chroot: the README's Installing route works as written"
