#!/usr/bin/env bash
# The Installing route of the README, followed in a scratch folder: a Release build without
# the tests into build-release/, configured with GoogleTest, GoogleMock, Python and Qt Test
# made unfindable, as on a machine with only the build dependencies; its install lays dispcode
# out as a desktop program, with its man pages and shell completions, and the README's
# uninstall lines remove every file and every folder it made again. The .deb
# that cpack builds there, under the name the README gives, carries the same files, the
# licence and changelog Debian asks for, and run-time dependencies found by dpkg-shlibdeps;
# lintian finds no error and no warning in it; the program unpacked from it opens its window
# on a private X server. Nothing is installed on the machine.
#
# usage: package_deb.sh SOURCE_DIR APP_ID PROGRAM...
set -euo pipefail
export LC_ALL=C.UTF-8
usage="usage: package_deb.sh SOURCE_DIR APP_ID PROGRAM..."
source_dir=$(cd "${1:?$usage}" && pwd)
id=${2:?$usage}
shift 2
programs=("${@:?$usage}")

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/x11-session.sh
source "$here/x11-session.sh"
e2e_require cmake cpack dpkg-deb dpkg-shlibdeps lintian file identify xmllint man \
    desktop-file-validate appstreamcli
scratch=$(mktemp -d "${TMPDIR:-/tmp}/dispcode-deb.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# check_layout ROOT ZSH_DIR: the files a desktop looks for, under the prefix ROOT; zsh's
# completion folder is vendor-completions for /usr and site-functions for another prefix.
check_layout() {
    local root=$1 zsh_dir=$2 f size p
    for p in "${programs[@]}"; do
        f="$root/bin/$p"
        [[ -x "$f" ]] || fail "no executable bin/$p"
        # A position-independent executable reads as a shared object to file(1).
        file -b "$f" | grep -Eq '^ELF 64-bit LSB (pie )?(executable|shared object)' ||
            fail "bin/$p is no program: $(file -b "$f")"
    done
    for f in "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml"; do
        [[ -s "$root/$f" ]] || fail "no $f"
    done
    for size in 16 24 32 48 64 128 256; do
        f="$root/share/icons/hicolor/${size}x$size/apps/$id.png"
        [[ -s "$f" ]] || fail "no ${size}x$size icon"
        [[ "$(identify -format '%wx%h' "$f")" == "${size}x$size" ]] ||
            fail "the ${size}x$size icon measures $(identify -format '%wx%h' "$f")"
    done
    for f in share/man/man1/dispcode.1.gz share/man/man1/dispcode-cli.1.gz; do
        [[ -s "$root/$f" ]] || fail "no $f"
        warnings=$(MANWIDTH=80 man --warnings -l "$root/$f" 2>&1 >/dev/null)
        [[ -z "$warnings" ]] || fail "$f renders with warnings: $warnings"
    done
    for f in share/bash-completion/completions/dispcode-cli \
        share/fish/vendor_completions.d/dispcode-cli.fish \
        "share/zsh/$zsh_dir/_dispcode-cli"; do
        [[ -s "$root/$f" ]] || fail "no $f"
    done
    bash --norc -c 'source "$1" && complete -p dispcode-cli' bash \
        "$root/share/bash-completion/completions/dispcode-cli" >/dev/null ||
        fail "the installed bash completion does not register for dispcode-cli"
    f="$root/share/icons/hicolor/scalable/apps/$id.svg"
    [[ -s "$f" ]] || fail "no scalable icon"
    xmllint --noout "$f" 2>/dev/null || fail "the scalable icon is no well-formed SVG"
    [[ "$(xmllint --xpath 'local-name(/*)' "$f")" == svg ]] || fail "the scalable icon is no SVG"
    # The vector drawing is the drawing of the pixel sizes: rendered at 256 pixels it differs
    # from the 256-pixel icon only along edges (anti-aliasing, the 16-colour palette).
    convert -background none "$f" -resize 256x256 "$scratch/svg-256.png"
    local differ
    differ=$(compare -metric AE -fuzz 25% "$scratch/svg-256.png" \
        "$root/share/icons/hicolor/256x256/apps/$id.png" null: 2>&1 || true)
    ((${differ%%.*} < 256 * 256 / 50)) || fail "the scalable icon differs from the 256-pixel one in $differ pixels"
    f="$root/share/doc/dispcode/copyright"
    [[ "$(head -n 1 "$f")" == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
        fail "no machine-readable copyright in share/doc/dispcode"
    grep -Fxq 'License: Expat' "$f" || fail "the copyright file does not name the Expat (MIT) licence"
    f="$root/share/doc/dispcode/changelog.gz"
    gzip -t "$f" 2>/dev/null || fail "no changelog.gz in share/doc/dispcode"
    [[ "$(zcat "$f" | head -n 1)" == "dispcode ($version) "* ]] || fail "the changelog does not begin with $version"
    desktop-file-validate "$root/share/applications/$id.desktop" | grep -E ': (error|warning):' &&
        fail "the installed desktop entry does not validate"
    appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" >/dev/null ||
        fail "the installed metainfo does not validate"
    echo "layout under $root: ok"
}

build="$scratch/build-release"
cli=OFF
[[ " ${programs[*]} " == *" dispcode-cli "* ]] && cli=ON
cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr/local -DDISPCODE_BUILD_CLI="$cli" \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_GMock=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON \
    >"$scratch/configure.log" 2>&1 ||
    { cat "$scratch/configure.log" >&2; fail "the release build does not configure without the test tools"; }
cmake --build "$build" >"$scratch/build.log" 2>&1 || { tail -n 40 "$scratch/build.log" >&2; fail "the release build failed"; }
echo "release build without the test tools: ok"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
# Into a scratch prefix instead of /usr/local, so that the manifest names the files there and
# the README's uninstall lines work on it as they stand.
cmake --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log" ||
    { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }
check_layout "$scratch/prefix" site-functions
xargs rm -f <"$build/install_manifest.txt"
xargs -r rmdir --ignore-fail-on-non-empty <"$build/install_dirs.txt"
left=$(find "$scratch/prefix" 2>/dev/null || true)
[[ -z "$left" ]] || fail "uninstalling by the manifest leaves $left"
echo "uninstall by install_manifest.txt and install_dirs.txt: ok"
# The same to /usr/local, where the shells must find the completions by themselves.
bash "$here/local_install.sh" "$build"

(cd "$build" && cpack -G DEB) >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB failed"; }
deb="$build/dispcode_${version}_$(dpkg --print-architecture).deb"
[[ -s "$deb" ]] || { cat "$scratch/cpack.log" >&2; fail "cpack wrote no $(basename "$deb")"; }
echo "built $(basename "$deb")"

[[ "$(dpkg-deb -f "$deb" Package)" == dispcode ]] || fail "the package is not named dispcode"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# dpkg-shlibdeps finds the libraries; the platform plugin that Qt loads at run time and the
# font the window is laid out for are named by hand.
names=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
for lib in libc6 libstdc++6 libqt6widgets6 libqt6gui6 libqt6core6 libre2-9 qt6-qpa-plugins fonts-liberation2; do
    grep -Fqx "$lib" <<<"$names" || fail "Depends lacks $lib"
done

[[ "$(dpkg-deb -f "$deb" Recommends)" == *qt6-wayland* ]] || fail "the package does not recommend qt6-wayland"

# lintian's errors and warnings are faults.
lintian --display-info "$deb" >"$scratch/lintian.log" 2>&1 || true
faults=$(grep -E '^[EW]: ' "$scratch/lintian.log" || true)
[[ -z "$faults" ]] || { cat "$scratch/lintian.log" >&2; fail "lintian: $faults"; }
grep -E '^[EWI]: ' "$scratch/lintian.log" || true
echo "lintian: no errors, no warnings"

dpkg -x "$deb" "$scratch/root"
check_layout "$scratch/root/usr" vendor-completions
# Nothing outside /usr: a package of this kind owns no configuration and no other folders.
extra=$(cd "$scratch/root" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[[ -z "$extra" ]] || fail "the package puts files outside /usr: $extra"

# The packaged program opens its window on an X server and closes on Alt+F4 with exit code 0.
trap 'x11_stop; rm -rf "$scratch"' EXIT
x11_start
x11_launch "$scratch/root/usr/bin/dispcode" '^Form1$'
x11_poll "$X11_TIMEOUT" x11_active_is_app || fail "the packaged program's window never became active"
x11_close || fail "the packaged program still runs after Alt+F4"
rc=0
wait "$X11_APP_PID" || rc=$?
((rc == 0)) || fail "the packaged program ended with exit code $rc"
echo "the packaged program opens its window and closes: ok"
