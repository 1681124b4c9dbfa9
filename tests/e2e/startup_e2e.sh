#!/usr/bin/env bash
# How the program starts and refuses to start, run as a process from a table of cases: --help
# and --version answer without any display, other arguments are ignored, and without a display
# to open the program says so in one line and ends with 1 (not Qt's abort with status 134).
#
# usage: startup_e2e.sh DISPCODE VERSION
set -euo pipefail
export LC_ALL=C.UTF-8
program=${1:?usage: startup_e2e.sh DISPCODE VERSION}
version=${2:?usage: startup_e2e.sh DISPCODE VERSION}
[[ -x "$program" ]] || { echo "FAIL: $program is not an executable" >&2; exit 1; }
# shellcheck source=tests/e2e/requires.sh
source "$(dirname "${BASH_SOURCE[0]}")/requires.sh"
e2e_require Xvfb timeout

work=$(mktemp -d "${TMPDIR:-/tmp}/dispcode-startup.XXXXXX")
xvfb_pid=""
cleanup() {
    if [[ -n "$xvfb_pid" ]]; then
        # A terminate signal that arrives while the server resets can go unheeded.
        kill "$xvfb_pid" 2>/dev/null || true
        for _ in $(seq 40); do kill -0 "$xvfb_pid" 2>/dev/null || break; sleep 0.05; done
        kill -KILL "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/runtime"
display_free() {
    [[ ! -e /tmp/.X$1-lock && ! -e /tmp/.X11-unix/X$1 ]]
}
free_display=$((500 + RANDOM % 300))
until display_free "$free_display"; do free_display=$((free_display + 1)); done

# An X server as xvfb-run starts it, without -noreset: it resets whenever its last client
# leaves. A program that looked at the display and let go before Qt connected would make it
# reset just then, and Qt's connection, caught in the reset, would fail. The server counts as ready once its socket exists: a client that checked it
# would leave and make it reset too.
reset_display=$((free_display + 1))
until display_free "$reset_display"; do reset_display=$((reset_display + 1)); done
Xvfb ":$reset_display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do
    [[ -S /tmp/.X11-unix/X$reset_display ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; echo "FAIL: Xvfb did not start" >&2; exit 1; }
    sleep 0.05
done
[[ -S /tmp/.X11-unix/X$reset_display ]] || { echo "FAIL: Xvfb did not start" >&2; exit 1; }

# Each case: name | environment (besides HOME, PATH and LANG) | arguments | expected exit code
# (running: still running after 2 s, then ended by the test) | extended regex the whole
# standard output must match | extended regex the whole standard error must match.
cases=(
    "--help without a display||--help|0|^Usage: dispcode \[options\]
.*-h, --help .*-v, --version |^$"
    "-h as --help|DISPLAY=:$free_display|-h|0|^Usage: dispcode |^$"
    "--version||--version|0|^dispcode $version
$|^$"
    "--version among Qt's and unknown arguments|DISPLAY=:$free_display|-reverse --bogus --version file.txt|0|^dispcode $version
$|^$"
    "no DISPLAY and no WAYLAND_DISPLAY||file.txt|1|^$|^dispcode: no display to open: could not connect to display; .*xvfb-run -a $program \(package xvfb\)
$"
    "an X display that does not answer|DISPLAY=:$free_display||1|^$|^dispcode: no display to open: could not connect to display :$free_display; [^
]*
$"
    "a Wayland socket where no compositor listens|WAYLAND_DISPLAY=dispcode-none XDG_RUNTIME_DIR=$work/runtime||1|^$|^dispcode: no display to open: Failed to create wl_display [^
]*
$"
    "QT_QPA_PLATFORM=wayland without XDG_RUNTIME_DIR (libwayland says why on a line of its own)|QT_QPA_PLATFORM=wayland DISPLAY=:$free_display||1|^$|^error: XDG_RUNTIME_DIR [^
]*
dispcode: no display to open: Failed to create wl_display [^
]*
$"
    "both displays named and neither answers|DISPLAY=:$free_display WAYLAND_DISPLAY=dispcode-none XDG_RUNTIME_DIR=$work/runtime||1|^$|^dispcode: no display to open: Failed to create wl_display \([^)]*\); could not connect to display :$free_display; [^
]*
$"
    "a screen that the X display does not have|DISPLAY=:$reset_display.7||1|^$|^dispcode: no display to open: could not connect to display :$reset_display.7; [^
]*
$"
    "a platform that Qt does not have|QT_QPA_PLATFORM=bogus DISPLAY=:$free_display||1|^$|^dispcode: no display to open: Could not find the Qt platform plugin \"bogus\" in \"\"; [^
]*
$"
    "the offscreen platform needs no display|QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work/runtime||running|^$|^$"
    "-platform offscreen, with unknown arguments ignored|XDG_RUNTIME_DIR=$work/runtime|--bogus -platform offscreen file.txt|running|^$|^$"
)

# matches FILE REGEX: the file's whole text, trailing line breaks included, matches REGEX.
matches() {
    local text
    text=$(cat "$1"; echo .)
    [[ "${text%.}" =~ $2 ]]
}

failures=0
for entry in "${cases[@]}"; do
    IFS='|' read -r -d '' name environment arguments expected out_re err_re <<<"$entry" || true
    err_re=${err_re%$'\n'}
    read -r -a env_words <<<"$environment"
    read -r -a arg_words <<<"$arguments"
    rc=0
    timeout -s TERM 2 env -i HOME="$work" PATH=/usr/bin:/bin LANG=C.UTF-8 "${env_words[@]}" \
        "$program" "${arg_words[@]}" >"$work/out" 2>"$work/err" || rc=$?
    got=$rc
    ((rc == 124)) && got=running
    problem=""
    [[ "$got" == "$expected" ]] || problem="exit: $got, expected $expected"
    [[ -z "$problem" ]] && ! matches "$work/out" "$out_re" && problem="standard output does not match"
    [[ -z "$problem" ]] && ! matches "$work/err" "$err_re" && problem="standard error does not match"
    if [[ -n "$problem" ]]; then
        failures=$((failures + 1))
        echo "not ok - $name: $problem"
        echo "--- standard output:"; cat "$work/out"
        echo "--- standard error:"; cat "$work/err"
    else
        echo "ok - $name"
    fi
done

# The resetting server, started on again and again, since one start alone mostly gets
# through. Each start must still run after a second; the pause after each lets the server
# finish the reset that the ended program caused.
starts=8
failed_starts=0
# The case of the missing screen left the server resetting.
sleep 0.5
for ((i = 1; i <= starts; i++)); do
    rc=0
    timeout -s TERM 1 env -i HOME="$work" PATH=/usr/bin:/bin LANG=C.UTF-8 DISPLAY=":$reset_display" \
        XDG_RUNTIME_DIR="$work/runtime" "$program" >"$work/out" 2>"$work/err" || rc=$?
    if ((rc != 124)); then
        failed_starts=$((failed_starts + 1))
        echo "--- start $i ended with $rc:"; cat "$work/out" "$work/err"
    fi
    ((i == starts)) || sleep 0.5
done
if ((failed_starts > 0)); then
    failures=$((failures + 1))
    echo "not ok - an X server that resets when its last client leaves: $failed_starts of $starts starts failed"
else
    echo "ok - an X server that resets when its last client leaves, $starts starts"
fi
# The X server goes away under a running window: the program ends with 1, as Qt ends it, and
# nothing else (a sanitizer's report would end it with 134).
sleep 0.5
env -i HOME="$work" PATH=/usr/bin:/bin LANG=C.UTF-8 \
    DISPLAY=":$reset_display" XDG_RUNTIME_DIR="$work/runtime" "$program" >"$work/out" 2>"$work/err" &
window_pid=$!
sleep 2
kill -TERM "$xvfb_pid" 2>/dev/null || true
rc=0
for _ in $(seq 100); do kill -0 "$window_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$window_pid" 2>/dev/null; then
    kill -KILL "$window_pid"
    rc=running
else
    wait "$window_pid" || rc=$?
fi
if [[ "$rc" != 1 ]]; then
    failures=$((failures + 1))
    echo "not ok - the X server going away ends the window with 1: got $rc"
    cat "$work/err"
else
    echo "ok - the X server going away ends the window with 1"
fi
((failures == 0)) || { echo "FAIL: $failures case(s)" >&2; exit 1; }
