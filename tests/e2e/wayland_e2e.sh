#!/usr/bin/env bash
# End-to-end test of the dispcode window under Weston, natively on Wayland (QT_QPA_PLATFORM=
# wayland, no DISPLAY). Each compositor gets a private XDG_RUNTIME_DIR and socket name.
#
# - Weston's headless backend: the window maps as a toplevel titled Form1 whose app id is the
#   desktop entry's id, read from Weston's own scene graph through its debug protocol
#   (weston --debug, weston-debug scene-graph), which names each view's PID, title and app id.
#   That backend has no seat at all, so nothing can type there and no client has a clipboard.
# - For the keyboard and the clipboard, Weston's X11 backend on a private Xvfb: its window
#   turns X input into Wayland input on a real seat, so xdotool's keys reach the program as
#   wl_keyboard events and wl-paste reads what the program offered on the Wayland clipboard.
#   The product carries no test hook for any of it.
#
# usage: wayland_e2e.sh DISPCODE
set -euo pipefail
export LC_ALL=C.UTF-8
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/x11-session.sh
source "$here/x11-session.sh"
e2e_require weston weston-debug wl-paste

program=${1:?usage: wayland_e2e.sh DISPCODE}
[[ -x "$program" ]] || x11_fail "$program is not an executable"
app_id=$(basename "$here"/../../data/*.desktop .desktop)

on_exit() {
    local rc=$?
    if ((rc != 0)); then
        for f in "$X11_WORK"/*.err "$X11_WORK"/weston-*.log; do
            [[ -s "$f" ]] || continue
            echo "--- $(basename "$f") (last lines):" >&2
            tail -n 15 "$f" >&2
        done
    fi
    x11_stop
}
trap on_exit EXIT

# The scratch folder, and the end of every process started here, come from x11-session.sh.
X11_WORK=$(mktemp -d "${TMPDIR:-/tmp}/dispcode-wayland.XXXXXX")
mkdir -p "$X11_WORK/home"

# weston_start NAME BACKEND [OPTION...]: a compositor on socket NAME in the runtime folder
# $X11_WORK/NAME; sets WESTON_PID, and W_ENV for the clients of it.
weston_start() {
    local name=$1 backend=$2
    shift 2
    local runtime="$X11_WORK/$name"
    mkdir -m 700 "$runtime"
    XDG_RUNTIME_DIR=$runtime weston --backend="$backend" --socket="$name" --no-config \
        --idle-time=0 --debug --log="$X11_WORK/weston-$name.log" "$@" \
        >"$X11_WORK/weston-$name.err" 2>&1 &
    WESTON_PID=$!
    X11_PIDS+=("$WESTON_PID")
    W_ENV=(XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$name")
    x11_poll "$X11_TIMEOUT" weston_answers || x11_fail "weston ($backend) did not start"
    x11_log "weston $backend on $name"
}

weston_answers() {
    kill -0 "$WESTON_PID" 2>/dev/null || x11_fail "weston ended at its start"
    env "${W_ENV[@]}" weston-debug -l >/dev/null 2>&1
}

# wayland_launch: the program on the current compositor, with a clean environment and no
# DISPLAY, so that nothing but Wayland is open to it.
wayland_launch() {
    env -i "${W_ENV[@]}" QT_QPA_PLATFORM=wayland HOME="$X11_WORK/home" LANG=C.UTF-8 \
        PATH=/usr/bin:/bin "$program" >"$X11_WORK/program.out" 2>"$X11_WORK/program.err" &
    X11_APP_PID=$!
    X11_PIDS+=("$X11_APP_PID")
}

# The program's toplevel as the compositor's scene graph shows it: one view line such as
#   View 0 (role xdg_toplevel, PID 42, surface ID 7, top-level window 'Form1' of ID, 0x...):
# followed by its position line.
program_view() {
    env "${W_ENV[@]}" timeout 10 weston-debug scene-graph 2>/dev/null |
        grep -A 1 -E "^[[:space:]]*View [0-9]+ \(role xdg_toplevel, PID $X11_APP_PID," || true
}

view_shown() {
    x11_program_ended && x11_fail "the program ended: $(cat "$X11_WORK/program.err")"
    VIEW=$(program_view)
    [[ -n "$VIEW" ]]
}

case_maps_with_app_id() {
    x11_poll "$X11_TIMEOUT" view_shown || { echo "no toplevel of the program in the scene graph" >&2; return 1; }
    x11_log "$(tr -s '\t\n' '  ' <<<"$VIEW")"
    grep -Fq "top-level window 'Form1' of $app_id," <<<"$VIEW" ||
        { echo "the toplevel is not 'Form1' of $app_id" >&2; return 1; }
}

# The compositor going away (a crash) ends the program too.
case_ends_with_compositor() {
    kill "$WESTON_PID"
    x11_poll "$X11_TIMEOUT" x11_program_ended ||
        { echo "the program still runs after its compositor has gone" >&2; return 1; }
}

# Lines of the compositor's protocol log that come from or go to the program's connection.
program_proto() {
    grep -F "client $PROGRAM_CLIENT " "$X11_WORK/weston-$NESTED.log" || true
}

find_program_client() {
    x11_program_ended && x11_fail "the program ended: $(cat "$X11_WORK/program.err")"
    PROGRAM_CLIENT=$(sed -n "s/.*\[proto\] client \([^ ]*\) rq xdg_toplevel@[0-9]*\.set_app_id(\"$app_id\").*/\1/p" \
        "$X11_WORK/weston-$NESTED.log" | head -n 1)
    [[ -n "$PROGRAM_CLIENT" ]]
}

keyboard_entered() {
    (($(program_proto | grep -cE 'ev wl_keyboard@[0-9]+\.enter\(') > $1))
}

keyboard_enters() {
    program_proto | grep -cE 'ev wl_keyboard@[0-9]+\.enter\(' || true
}

clipboard_holds() {
    [[ "$(env "${W_ENV[@]}" timeout 10 wl-paste --no-newline 2>/dev/null)" == "$1" ]]
}

# wait_clipboard TEXT: polls wl-paste until it gives TEXT. wl-paste takes the keyboard focus for
# a moment to read the clipboard; the test waits for it to come back to the program before it
# types on.
wait_clipboard() {
    local enters
    enters=$(keyboard_enters)
    x11_poll "$X11_TIMEOUT" clipboard_holds "$1" || {
        echo "the Wayland clipboard holds '$(env "${W_ENV[@]}" timeout 10 wl-paste --no-newline 2>&1)', not '$1'" >&2
        return 1
    }
    x11_poll "$X11_TIMEOUT" keyboard_entered "$enters" ||
        { echo "the keyboard focus did not come back to the program" >&2; return 1; }
}

# Right after the start Edit1 has the focus; Shift+Tab goes round to LCDDat, and entering it
# offers the table line of the still empty LCDSrc as the Wayland selection.
case_shift_tab_offers_line() {
    x11_key shift+Tab
    x11_poll "$X11_TIMEOUT" program_offers_selection ||
        { echo "Shift+Tab into LCDDat offered no selection" >&2; return 1; }
    wait_clipboard "dt ; "
}

program_offers_selection() {
    program_proto | grep -qE 'rq wl_data_device@[0-9]+\.set_selection\(wl_data_source@'
}

case_typed_text_offers_line() {
    x11_key shift+Tab
    x11_type "Temp: 25"
    x11_key Tab
    wait_clipboard "dt 0x54, 0x65, 0x6D, 0x70, 0x3A, 0x20, 0x32, 0x35; Temp: 25"
}

# Weston names its window only by _NET_WM_NAME, which xdotool's --name does not read.
find_weston_window() {
    X11_WIN=$(xdotool search --onlyvisible --class '^Weston Compositor$' 2>/dev/null | head -n 1)
    [[ -n "$X11_WIN" ]]
}

weston_start dispcode-headless headless-backend.so
wayland_launch
run_case "under headless Weston the window maps as 'Form1' with the app id $app_id" case_maps_with_app_id
run_case "the program ends when its compositor goes away" case_ends_with_compositor

# Xvfb and openbox for Weston's own window, which then has the X keyboard focus.
x11_start
NESTED=dispcode-nested
weston_start "$NESTED" x11-backend.so --width=800 --height=600 --logger-scopes=proto
x11_poll "$X11_TIMEOUT" find_weston_window || x11_fail "Weston's window did not appear on X"
xdotool windowactivate --sync "$X11_WIN" 2>/dev/null || true
wayland_launch
x11_poll "$X11_TIMEOUT" find_program_client || x11_fail "the program's toplevel did not appear in the protocol log"
x11_poll "$X11_TIMEOUT" keyboard_entered 0 || x11_fail "the program's window never got the keyboard focus"
run_case "Shift+Tab right after start enters LCDDat and puts \"dt ; \" on the Wayland clipboard" case_shift_tab_offers_line
run_case "text typed into LCDSrc and Tab put its table line on the Wayland clipboard" case_typed_text_offers_line

x11_log "all $case_no cases passed"
