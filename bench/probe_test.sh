#!/usr/bin/env bash
# Tests the start-up probe against a window that paints late on purpose (bench/late_window):
# its first paint leaves a one-pixel strip at once, sleeps, and only then paints the whole
# window. The time to the first full frame that the probe reports must hold the sleep, under
# openbox and on a bare X server alike.
#
# usage: probe_test.sh STARTUP_PROBE LATE_WINDOW
set -euo pipefail
probe=${1:?usage: probe_test.sh STARTUP_PROBE LATE_WINDOW}
late=${2:?usage: probe_test.sh STARTUP_PROBE LATE_WINDOW}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
delay=500

# shellcheck source=../tests/e2e/x11-session.sh
source "$here/../tests/e2e/x11-session.sh"
trap x11_stop EXIT
x11_start
wm_pid=${X11_PIDS[-1]}

check() {
    local where=$1 result
    result=$(env -i DISPLAY="$DISPLAY" HOME="$X11_WORK/home" XDG_RUNTIME_DIR="$X11_WORK/runtime" \
        LANG=C.UTF-8 PATH=/usr/bin:/bin "$probe" "$late" --delay "$delay") ||
        x11_fail "$where: the probe failed"
    x11_log "$where: $result"
    python3 - "$result" "$delay" "$where" <<'PY'
import json
import sys

r, delay, where = json.loads(sys.argv[1]), float(sys.argv[2]), sys.argv[3]
faults = []
# The strip came before the sleep: otherwise this run does not pose the question at all.
if not 0 <= r["first_damage_ms"] <= r["paint_ms"] - delay:
    faults.append("the strip did not reach the screen before the sleep")
if r["paint_ms"] < r["map_ms"] + delay:
    faults.append(f"the full frame at {r['paint_ms']} ms leaves out the {delay:.0f} ms sleep "
                  f"after the map at {r['map_ms']} ms")
for fault in faults:
    print(f"FAIL: {where}: {fault}", file=sys.stderr)
sys.exit(1 if faults else 0)
PY
}

run_case "under openbox, the full frame holds the late paint" check openbox
kill "$wm_pid"
wait "$wm_pid" 2>/dev/null || true
run_case "without a window manager, the full frame holds the late paint" check "no window manager"
