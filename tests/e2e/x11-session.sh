# shellcheck shell=bash
# A private X session for driving dispcode from outside, as a user would: its own Xvfb on a
# free display, openbox as window manager, a keymap that holds every character the tests
# type, and helpers to click at client-area places, type, use the clipboard and read pixels.
# Sourced by the end-to-end scripts; needs bash, Xvfb, openbox, xdotool, xclip, xprop,
# xwininfo, xdpyinfo, xkbcomp and ImageMagick.
#
# Every process started here is remembered by its PID and ended by x11_stop, which the
# sourcing script runs from its EXIT trap.

# xdotool turns the text it types into keys through the C library's multibyte functions, which
# follow the locale: where none is set (LANG unset, as after su - on a minimal system) every
# Cyrillic letter is an invalid sequence to it and never arrives.
export LC_ALL=C.UTF-8

# shellcheck source=tests/e2e/requires.sh
source "$(dirname "${BASH_SOURCE[0]}")/requires.sh"
e2e_require Xvfb openbox xdotool xclip xprop xwininfo xdpyinfo xkbcomp import convert compare

X11_PIDS=()
X11_TIMEOUT=${X11_TIMEOUT:-30}
X11_WORK=""
X11_WIN=""
X11_ORIGIN_X=0
X11_ORIGIN_Y=0

x11_fail() {
    echo "FAIL: $*" >&2
    exit 1
}

x11_log() {
    printf '[%6ss] %s\n' "$(x11_elapsed)" "$*"
}

# run_case NAME COMMAND...: one numbered case, reported as "ok N - NAME" or "not ok N - NAME".
# Later cases build on the window's state, so the first fault ends the run.
case_no=0
run_case() {
    local name=$1
    shift
    case_no=$((case_no + 1))
    if "$@"; then
        x11_log "ok $case_no - $name"
    else
        x11_log "not ok $case_no - $name"
        exit 1
    fi
}

X11_T0=$EPOCHREALTIME
x11_elapsed() {
    awk -v a="$X11_T0" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }'
}

# x11_poll TIMEOUT COMMAND...: runs COMMAND every 50 ms until it succeeds; fails after TIMEOUT
# seconds. The polling, not a fixed sleep, keeps the tests both fast and safe on a busy machine.
x11_poll() {
    local timeout=$1
    shift
    local deadline=$((SECONDS + timeout))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

x11_stop() {
    local pid
    for ((i = ${#X11_PIDS[@]} - 1; i >= 0; i--)); do
        pid=${X11_PIDS[i]}
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${X11_PIDS[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    X11_PIDS=()
    [[ -n "$X11_WORK" && -d "$X11_WORK" && -z "${X11_KEEP:-}" ]] && rm -rf "$X11_WORK"
    return 0
}

# A keymap of one group: the US layout, and on keys a PC keyboard does not have the Russian
# letters and the few other characters the tests type. xdotool otherwise remaps a spare key
# for each character it cannot find, and the program reads that change of the keymap too
# late, so letters get lost.
x11_write_keymap() {
    local lower=(a be ve ghe de ie io zhe ze i shorti ka el em en o pe er es te u ef ha tse
        che sha shcha hardsign yeru softsign e yu ya)
    local code=147 name
    {
        echo 'xkb_keymap {'
        echo '  xkb_keycodes { include "evdev+aliases(qwerty)" };'
        echo '  xkb_types { include "complete" };'
        echo '  xkb_compat { include "complete" };'
        echo '  xkb_symbols {'
        echo '    include "pc+us"'
        for name in "${lower[@]}"; do
            echo "    key <I$code> { [ Cyrillic_$name, Cyrillic_${name^^} ] };"
            code=$((code + 1))
        done
        echo "    key <I$code> { [ numerosign, degree ] };"
        echo "    key <I$((code + 1))> { [ guillemotleft, guillemotright ] };"
        echo "    key <I$((code + 2))> { [ emdash, endash ] };"
        echo '  };'
        echo '  xkb_geometry { include "pc(pc105)" };'
        echo '};'
    } >"$1"
}

x11_display_free() {
    [[ ! -e /tmp/.X$1-lock && ! -e /tmp/.X11-unix/X$1 ]]
}

x11_server_up() {
    xdpyinfo -display ":$1" >/dev/null 2>&1
}

x11_wm_up() {
    xprop -display "$DISPLAY" -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# x11_start: Xvfb, openbox and the keymap; exports DISPLAY. Another test may pick the same
# free display at the same moment; the loser's server exits at once and it tries the next.
x11_start() {
    X11_WORK=$(mktemp -d "${TMPDIR:-/tmp}/dispcode-e2e.XXXXXX")
    mkdir -p "$X11_WORK/home" "$X11_WORK/runtime"
    chmod 700 "$X11_WORK/runtime"
    local n=$((20 + RANDOM % 400)) tries=0 pid
    while :; do
        ((tries++ < 50)) || x11_fail "no free X display found"
        n=$((n + 1))
        x11_display_free "$n" || continue
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$X11_WORK/xvfb.log" 2>&1 &
        pid=$!
        local deadline=$((SECONDS + X11_TIMEOUT))
        until x11_server_up "$n"; do
            kill -0 "$pid" 2>/dev/null || break
            ((SECONDS < deadline)) || break
            sleep 0.05
        done
        if x11_server_up "$n"; then
            X11_PIDS+=("$pid")
            break
        fi
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    export DISPLAY=":$n"
    x11_log "Xvfb on $DISPLAY"

    x11_write_keymap "$X11_WORK/keymap.xkb"
    xkbcomp -w 0 "$X11_WORK/keymap.xkb" "$DISPLAY" || x11_fail "xkbcomp could not load the keymap"

    env -i DISPLAY="$DISPLAY" HOME="$X11_WORK/home" PATH=/usr/bin:/bin \
        openbox --sm-disable >"$X11_WORK/openbox.log" 2>&1 &
    X11_PIDS+=($!)
    x11_poll "$X11_TIMEOUT" x11_wm_up || x11_fail "openbox did not start"
    x11_log "openbox ready"
}

x11_find_window() {
    X11_WIN=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    [[ -n "$X11_WIN" ]]
}

# x11_launch PROGRAM TITLE_REGEX: starts PROGRAM with a clean environment, waits for its
# window to be mapped and stores the client area's screen origin.
x11_launch() {
    local program=$1 title=$2
    env -i DISPLAY="$DISPLAY" HOME="$X11_WORK/home" XDG_RUNTIME_DIR="$X11_WORK/runtime" \
        LANG=C.UTF-8 PATH=/usr/bin:/bin \
        "$program" >"$X11_WORK/program.out" 2>"$X11_WORK/program.err" &
    X11_APP_PID=$!
    X11_PIDS+=("$X11_APP_PID")
    x11_poll "$X11_TIMEOUT" x11_find_window "$title" ||
        x11_fail "no window titled $title appeared within ${X11_TIMEOUT}s"
    local info
    info=$(xwininfo -id "$X11_WIN")
    X11_ORIGIN_X=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
    X11_ORIGIN_Y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
    x11_log "window $X11_WIN, client area at $X11_ORIGIN_X,$X11_ORIGIN_Y"
}

# The frame that the window manager draws around the client: left,right,top,bottom.
x11_frame_extents() {
    xprop -id "$X11_WIN" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' '
}

x11_has_frame() {
    [[ -n "$(x11_frame_extents)" ]]
}

x11_program_ended() {
    ! kill -0 "$X11_APP_PID" 2>/dev/null
}

# x11_close: Alt+F4, as a user closes the window, pressed again when nothing happened: right
# after its start openbox may not have grabbed its key bindings yet, and the first press then
# goes nowhere. True once the program has ended.
x11_close() {
    local attempt
    for attempt in 1 2 3; do
        x11_key alt+F4
        x11_poll $((X11_TIMEOUT / 3)) x11_program_ended && return 0
    done
    return 1
}

x11_active_is_app() {
    [[ "$(xdotool getactivewindow 2>/dev/null)" == "$X11_WIN" ]]
}

X11_LAST_CLICK=""
X11_LAST_CLICK_TIME=0
# x11_click X Y: a single left click at client place X,Y. A second click at the same spot
# within the double-click time would become a double click, so that one waits until 0.7 s
# have passed since the first.
x11_click() {
    local spot="$1,$2"
    if [[ "$spot" == "$X11_LAST_CLICK" ]]; then
        local wait
        wait=$(awk -v a="$X11_LAST_CLICK_TIME" -v b="$EPOCHREALTIME" \
            'BEGIN { w = 0.7 - (b - a); if (w > 0) printf "%.3f", w; else print 0 }')
        sleep "$wait"
    fi
    # Without --sync: mousemove --sync hangs when the pointer already stands there.
    xdotool mousemove "$((X11_ORIGIN_X + $1))" "$((X11_ORIGIN_Y + $2))" click 1
    X11_LAST_CLICK=$spot
    X11_LAST_CLICK_TIME=$EPOCHREALTIME
}

x11_park_pointer() {
    xdotool mousemove "$((X11_ORIGIN_X + 1200 > 1279 ? 1279 : X11_ORIGIN_X + 1200))" 1020
}

x11_key() {
    xdotool key --clearmodifiers "$@"
}

x11_type() {
    xdotool type --delay 5 -- "$1"
}

X11_CLIP_PID=""
# x11_clip_set FILE: puts the file's text on the clipboard; xclip serves it until another
# program takes the clipboard over.
x11_clip_set() {
    if [[ -n "$X11_CLIP_PID" ]]; then
        kill "$X11_CLIP_PID" 2>/dev/null || true
        wait "$X11_CLIP_PID" 2>/dev/null || true
    fi
    # The redirect must stand on xclip itself: a background job started inside a function
    # would otherwise read /dev/null.
    xclip -quiet -i -selection clipboard <"$1" >/dev/null 2>&1 &
    X11_CLIP_PID=$!
    X11_PIDS+=("$X11_CLIP_PID")
    local expected
    expected=$(cat "$1")
    x11_poll "$X11_TIMEOUT" x11_clip_equals "$expected" || x11_fail "could not set the clipboard"
}

x11_clip_get() {
    xclip -o -selection clipboard 2>/dev/null
}

x11_clip_equals() {
    [[ "$(x11_clip_get)" == "$1" ]]
}

x11_clip_differs() {
    local now
    now=$(x11_clip_get) || return 1
    [[ "$now" != "$1" ]]
}

x11_sentinel() {
    echo "sentinel-$RANDOM-$RANDOM-$SECONDS" >"$X11_WORK/sentinel"
    x11_clip_set "$X11_WORK/sentinel"
    cat "$X11_WORK/sentinel"
}

# x11_wait_clip_change SENTINEL OUT: waits until the clipboard holds something else than the
# sentinel and writes it to OUT byte for byte.
x11_wait_clip_change() {
    x11_poll "$X11_TIMEOUT" x11_clip_differs "$1" || return 1
    x11_clip_get >"$2"
}

# x11_primary_holds TEXT: true once PRIMARY holds TEXT. A Qt line edit takes PRIMARY after
# Ctrl+A only once it has handled every event sent before, which tells that the program's
# event loop has caught up.
x11_primary_holds() {
    [[ "$(xclip -o -selection primary 2>/dev/null)" == "$1" ]]
}

x11_primary_clear() {
    : | xclip -quiet -i -selection primary >/dev/null 2>&1 &
    local pid=$!
    X11_PIDS+=("$pid")
    x11_poll "$X11_TIMEOUT" x11_primary_holds ""
}

x11_shot() {
    import -silent -window root "$1"
}

# x11_stable_shot OUT: the screen once two shots in a row are identical, so that hover looks
# and pending repaints have settled.
x11_stable_shot() {
    local prev="$X11_WORK/prev.png" deadline=$((SECONDS + X11_TIMEOUT))
    x11_shot "$prev"
    while :; do
        sleep 0.1
        x11_shot "$1"
        cmp -s <(convert "$prev" rgb:-) <(convert "$1" rgb:-) && return 0
        ((SECONDS < deadline)) || return 1
        mv "$1" "$prev"
    done
}
