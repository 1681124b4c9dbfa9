#!/usr/bin/env bash
# The install rules lay dispcode out as a desktop program, with its man pages and shell
# completions, and the .deb that cpack builds from them carries the same files and run-time
# dependencies found by dpkg-shlibdeps; the program unpacked from it opens its window on a
# private X server. Everything happens in a scratch folder; nothing is installed on the machine.
#
# usage: package_deb.sh BUILD_DIR APP_ID PROGRAM...
set -euo pipefail
export LC_ALL=C.UTF-8
usage="usage: package_deb.sh BUILD_DIR APP_ID PROGRAM..."
build=$(cd "${1:?$usage}" && pwd)
id=${2:?$usage}
shift 2
programs=("${@:?$usage}")

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/dispcode-deb.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# check_layout ROOT: the files a desktop looks for, under the prefix ROOT.
check_layout() {
    local root=$1 f size p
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
    for size in 32 48 256; do
        f="$root/share/icons/hicolor/${size}x$size/apps/$id.png"
        [[ -s "$f" ]] || fail "no ${size}x$size icon"
        [[ "$(identify -format '%wx%h' "$f")" == "${size}x$size" ]] ||
            fail "the ${size}x$size icon measures $(identify -format '%wx%h' "$f")"
    done
    for f in share/man/man1/dispcode.1 share/man/man1/dispcode-cli.1; do
        [[ -s "$root/$f" ]] || fail "no $f"
        warnings=$(MANWIDTH=80 man --warnings -l "$root/$f" 2>&1 >/dev/null)
        [[ -z "$warnings" ]] || fail "$f renders with warnings: $warnings"
    done
    for f in share/bash-completion/completions/dispcode-cli \
        share/fish/vendor_completions.d/dispcode-cli.fish \
        share/zsh/vendor-completions/_dispcode-cli; do
        [[ -s "$root/$f" ]] || fail "no $f"
    done
    bash --norc -c 'source "$1" && complete -p dispcode-cli' bash \
        "$root/share/bash-completion/completions/dispcode-cli" >/dev/null ||
        fail "the installed bash completion does not register for dispcode-cli"
    desktop-file-validate "$root/share/applications/$id.desktop" | grep -E ': (error|warning):' &&
        fail "the installed desktop entry does not validate"
    appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" >/dev/null ||
        fail "the installed metainfo does not validate"
    echo "layout under $root: ok"
}

cmake --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log" ||
    { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }
check_layout "$scratch/prefix"

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/pkg" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB failed"; }
shopt -s nullglob
debs=("$scratch"/pkg/*.deb)
((${#debs[@]} == 1)) || { cat "$scratch/cpack.log" >&2; fail "expected one .deb, found ${#debs[@]}"; }
deb=${debs[0]}
echo "built $(basename "$deb")"

[[ "$(dpkg-deb -f "$deb" Package)" == dispcode ]] || fail "the package is not named dispcode"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# dpkg-shlibdeps finds the libraries; the platform plugin that Qt loads at run time is named
# by hand.
names=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
for lib in libc6 libstdc++6 libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins; do
    grep -Fqx "$lib" <<<"$names" || fail "Depends lacks $lib"
done

dpkg -x "$deb" "$scratch/root"
check_layout "$scratch/root/usr"
# Nothing outside /usr: a package of this kind owns no configuration and no other folders.
extra=$(cd "$scratch/root" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[[ -z "$extra" ]] || fail "the package puts files outside /usr: $extra"

# The packaged program opens its window on an X server and closes on Alt+F4 with exit code 0.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/x11-session.sh
source "$here/x11-session.sh"
trap 'x11_stop; rm -rf "$scratch"' EXIT
x11_start
x11_launch "$scratch/root/usr/bin/dispcode" '^Form1$'
x11_poll "$X11_TIMEOUT" x11_active_is_app || fail "the packaged program's window never became active"
x11_close || fail "the packaged program still runs after Alt+F4"
rc=0
wait "$X11_APP_PID" || rc=$?
((rc == 0)) || fail "the packaged program ended with exit code $rc"
echo "the packaged program opens its window and closes: ok"
