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

work=$(mktemp -d "${TMPDIR:-/tmp}/dispcode-startup.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
free_display=$((500 + RANDOM % 300))
while [[ -e /tmp/.X$free_display-lock || -e /tmp/.X11-unix/X$free_display ]]; do
    free_display=$((free_display + 1))
done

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
    "no DISPLAY and no WAYLAND_DISPLAY||file.txt|1|^$|^dispcode: no display to open: DISPLAY and WAYLAND_DISPLAY are both empty; .*xvfb-run -a dispcode
$"
    "an X display that does not answer|DISPLAY=:$free_display||1|^$|^dispcode: no display to open: cannot open the X display :$free_display; [^
]*
$"
    "a Wayland socket where no compositor listens|WAYLAND_DISPLAY=dispcode-none XDG_RUNTIME_DIR=$work/runtime||1|^$|^dispcode: no display to open: no Wayland compositor answers at $work/runtime/dispcode-none; [^
]*
$"
    "QT_QPA_PLATFORM=wayland without XDG_RUNTIME_DIR|QT_QPA_PLATFORM=wayland DISPLAY=:$free_display||1|^$|^dispcode: no display to open: XDG_RUNTIME_DIR is empty[^
]*
$"
    "both displays named and neither answers|DISPLAY=:$free_display WAYLAND_DISPLAY=dispcode-none XDG_RUNTIME_DIR=$work/runtime||1|^$|^dispcode: no display to open: cannot open the X display :$free_display; no Wayland compositor answers at [^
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
((failures == 0)) || { echo "FAIL: $failures case(s)" >&2; exit 1; }
