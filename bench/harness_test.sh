#!/usr/bin/env bash
# Tests the benchmarks' harness against a window that paints late on purpose
# (bench/late_window). Its first paint leaves a one-pixel strip at once, sleeps, and only then
# paints the whole window: the time to the first full frame that the start-up probe reports
# must hold the sleep, under openbox and on a bare X server alike, also when the probe came to
# watch the window only once it was on the screen (made so on purpose). A paste into it leaves a
# strip at once, then works in short pieces between which it answers again, and only then
# paints the whole window: the time xdrive reports for the paste must hold the work.
#
# usage: harness_test.sh STARTUP_PROBE XDRIVE LATE_WINDOW
set -euo pipefail
usage="usage: harness_test.sh STARTUP_PROBE XDRIVE LATE_WINDOW"
probe=${1:?$usage}
xdrive=${2:?$usage}
late=${3:?$usage}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
delay=500
work=500

# shellcheck source=../tests/e2e/x11-session.sh
source "$here/../tests/e2e/x11-session.sh"
trap x11_stop EXIT
x11_start
wm_pid=${X11_PIDS[-1]}

in_session() {
    env -i DISPLAY="$DISPLAY" HOME="$X11_WORK/home" XDG_RUNTIME_DIR="$X11_WORK/runtime" \
        LANG=C.UTF-8 PATH=/usr/bin:/bin "$@"
}

# check_json WHERE JSON PYTHON: runs the checks in PYTHON on the object r read from JSON; each
# fault it appends to `faults` fails the case.
check_json() {
    python3 - "$1" "$2" "$delay" "$work" "$3" "${late_on_purpose:-0}" <<'PY'
import json
import sys

where, r, delay, work = sys.argv[1], json.loads(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
late_on_purpose = int(sys.argv[6])
faults = []
exec(sys.argv[5])
for fault in faults:
    print(f"FAIL: {where}: {fault}", file=sys.stderr)
sys.exit(1 if faults else 0)
PY
}

# startup WHERE [LATE]: LATE starts made late on purpose come first, and must be made again.
startup() {
    local where=$1 late_on_purpose=${2:-0} result
    result=$(in_session "$probe" --late-starts "$late_on_purpose" "$late" --delay "$delay") ||
        x11_fail "$where: the probe failed"
    x11_log "$where: $result"
    check_json "$where" "$result" '
# The strip came well before the full frame: otherwise this run does not pose the question at
# all. The X server may report it a little after the sleep has begun, so half the sleep is the
# bound, not all of it.
if not 0 <= r["first_damage_ms"] <= r["paint_ms"] - delay / 2:
    faults.append("the strip did not reach the screen before the sleep")
# A watch begun on a window already on the screen reports all of it as damaged at once; such a
# start is made again (a busy machine may add some of its own).
if r["late_starts"] < late_on_purpose:
    faults.append(f"{r['late_starts']} starts made again, fewer than the {late_on_purpose} made late")
paint, mapped = r["paint_ms"], r["map_ms"]
if paint < mapped + delay:
    faults.append(f"the full frame at {paint} ms leaves out the {delay:.0f} ms sleep after the "
                  f"map at {mapped} ms")
'
}

paste() {
    local result
    printf 'Например, 11100000\n' >"$X11_WORK/paste.txt"
    result=$(in_session "$xdrive" paste "$late" --arg --work --arg "$work" --runs 1 \
        --no-button1 --text "$X11_WORK/paste.txt" | head -n 1) || x11_fail "xdrive failed"
    x11_log "paste: $result"
    check_json paste "$result" '
for key in ("screen_ms", "answer_ms"):
    if r[key][0] < work:
        faults.append(f"{key} {r[key][0]} leaves out the {work:.0f} ms of work")
# The work is CPU time, which the run must have seen.
cpu = r["cpu_ms"][0]
if cpu < 0.8 * work:
    faults.append(f"cpu_ms {cpu} holds less than the work")
'
}

run_case "under openbox, the full frame holds the late paint" startup openbox
run_case "a start watched too late is made again, and its full frame still holds the late paint" \
    startup "under openbox, watched late" 1
run_case "a paste's time holds the work done after the first quiet moment" paste
kill "$wm_pid"
wait "$wm_pid" 2>/dev/null || true
run_case "without a window manager, the full frame holds the late paint" startup \
    "no window manager"
