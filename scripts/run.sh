#!/usr/bin/env bash
# Installs what is missing, builds dispcode into build/ and starts its window.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --target dispcode

binary="$root/build/app/dispcode"
no_display() {
    echo "dispcode: $1; run it from a desktop session (or ssh -X), or on a virtual X server: xvfb-run -a bash scripts/run.sh" >&2
    exit 1
}

# Qt aborts with a long message when it cannot open a display; say it in one line instead.
if [[ -z "${QT_QPA_PLATFORM:-}" ]]; then
    if [[ -n "${DISPLAY:-}" ]]; then
        timeout 10 xdpyinfo >/dev/null 2>&1 || no_display "cannot reach the X server at DISPLAY=$DISPLAY"
    elif [[ -n "${WAYLAND_DISPLAY:-}" ]]; then
        plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
        compgen -G "$plugins/platforms/libqwayland*.so" >/dev/null ||
            no_display "no X display (DISPLAY is empty) and Qt has no Wayland support here (package qt6-wayland)"
    else
        no_display "no display to open (DISPLAY and WAYLAND_DISPLAY are empty)"
    fi
fi
exec "$binary"
