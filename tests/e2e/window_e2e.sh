#!/usr/bin/env bash
# End-to-end test of the dispcode window on a real X server. It drives the program only from
# outside, as a user would: xdotool clicks at the controls' places in the client area, types
# and presses keys, xclip reads and sets the clipboard, and screenshots tell the segment
# display's colours.
#
# usage: window_e2e.sh DISPCODE [--screenshot OUT.png]
#   --screenshot  after the cases, also write a picture of the window with its frame
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/x11-session.sh
source "$here/x11-session.sh"

program=${1:?usage: window_e2e.sh DISPCODE [--screenshot OUT.png]}
shift
screenshot=""
while (($#)); do
    case $1 in
    --screenshot) screenshot=${2:?--screenshot needs a file}; shift 2 ;;
    *) x11_fail "unknown argument $1" ;;
    esac
done
[[ -x "$program" ]] || x11_fail "$program is not an executable"

on_exit() {
    local rc=$?
    if ((rc != 0)) && [[ -n "$X11_WIN" ]]; then
        x11_shot e2e-failure.png 2>/dev/null && echo "screen at the failure: $PWD/e2e-failure.png" >&2
    fi
    if [[ -n "$X11_WORK" && -s "$X11_WORK/program.err" ]]; then
        echo "--- the program's standard error:" >&2
        cat "$X11_WORK/program.err" >&2
    fi
    x11_stop
}
trap on_exit EXIT

# Client-area places of the controls the cases use: left, top, width, height.
declare -A rect=(
    [Edit1]="8 48 209 21" [Edit2]="224 48 201 21"
    [Memo1]="8 72 209 193" [Memo2]="224 72 201 193"
    [Button1]="8 264 417 25" [LCDSrc]="184 320 345 21" [LCDDat]="8 368 521 21"
    [SegA]="464 16 33 9" [SegB]="496 24 9 41" [SegC]="496 72 9 41" [SegD]="464 112 33 9"
    [SegE]="456 72 9 41" [SegF]="456 24 9 41" [SegG]="464 64 33 9" [SegH]="504 112 9 9"
)
segments=(SegA SegB SegC SegD SegE SegF SegG SegH)

click_control() {
    local l t w h
    read -r l t w h <<<"${rect[$1]}"
    x11_click $((l + w / 2)) $((t + h / 2))
}

# The first line of a memo: below the sunken border and the text margin, well inside the
# first line's height for any font near the window's 13-pixel text height.
memo_line0() {
    local l t w h
    read -r l t w h <<<"${rect[$1]}"
    echo "$((l + w / 2)) $((t + 12))"
}

click_memo_line0() {
    local x y
    read -r x y < <(memo_line0 "$1")
    x11_click "$x" "$y"
}

copy_control() {
    local out=$2 l t w h x y sentinel
    read -r l t w h <<<"${rect[$1]}"
    if [[ $1 == Memo* ]]; then read -r x y < <(memo_line0 "$1"); else x=$((l + w / 2)) y=$((t + h / 2)); fi
    sentinel=$(x11_sentinel)
    x11_click "$x" "$y"
    x11_key ctrl+a ctrl+c
    x11_wait_clip_change "$sentinel" "$out" && return 0
    x11_program_ended && x11_fail "the program has ended before $1 could be copied out"
    x11_fail "copying out of $1 put nothing on the clipboard"
}

# expect_file FILE EXPECTED WHAT
expect_file() {
    if [[ "$(cat "$1"; echo .)" != "$2." ]]; then
        echo "expected $3:" >&2
        printf '%s' "$2" | od -c | head -n 20 >&2
        echo "got:" >&2
        od -c "$1" | head -n 20 >&2
        return 1
    fi
}

# expect_clip SENTINEL EXPECTED WHAT STEP: waits until the clipboard no longer holds SENTINEL,
# then it must hold EXPECTED (WHAT names it); STEP names what should have changed it.
expect_clip() {
    x11_wait_clip_change "$1" "$X11_WORK/clip" || { echo "$4 left the clipboard alone" >&2; return 1; }
    expect_file "$X11_WORK/clip" "$2" "$3"
}

# lit_segments: the names of the segment buttons that show a red face, judged on a settled
# screenshot with the pointer away from the window. A button counts as lit when most pixels
# inside its border are red, and as dark when none is.
lit_segments() {
    local shot="$X11_WORK/segments.png" s l t w h
    x11_park_pointer
    x11_stable_shot "$shot" || x11_fail "the screen did not settle"
    for s in "${segments[@]}"; do
        read -r l t w h <<<"${rect[$s]}"
        local red
        red=$(convert "$shot" -crop "$((w - 4))x$((h - 4))+$((X11_ORIGIN_X + l + 2))+$((X11_ORIGIN_Y + t + 2))" \
            -depth 8 txt:- | awk -F'[(),]' '
                /^[0-9]/ {
                    r = $3 + 0; g = $4 + 0; b = $5 + 0
                    n++
                    if (r >= 128 && r - g >= 64 && r - b >= 64) red++
                }
                END { if (red == 0) print "dark"; else if (red * 2 > n) print "lit"; else print "unclear" }')
        case $red in
        lit) printf '%s ' "$s" ;;
        dark) ;;
        *) printf '%s? ' "$s" ;;
        esac
    done
    echo
}

expect_lit() {
    local got
    got=$(lit_segments)
    if [[ "$got" != "$1 " ]]; then
        echo "expected lit: $1; got: $got" >&2
        return 1
    fi
}

# --- the cases -----------------------------------------------------------------------------

case_placement() {
    local ext l r t b info w h
    x11_poll "$X11_TIMEOUT" x11_has_frame || true
    ext=$(x11_frame_extents)
    IFS=, read -r l r t b <<<"${ext:-0,0,0,0}"
    info=$(xwininfo -id "$X11_WIN")
    w=$(awk '/^ *Width:/ {print $2}' <<<"$info")
    h=$(awk '/^ *Height:/ {print $2}' <<<"$info")
    local fx=$((X11_ORIGIN_X - l)) fy=$((X11_ORIGIN_Y - t)) fw=$((w + l + r)) fh=$((h + t + b))
    x11_log "frame at $fx,$fy, outer size ${fw}x$fh, client ${w}x$h"
    [[ "$fx,$fy" == "224,107" ]] || { echo "the frame stands at $fx,$fy, not 224,107" >&2; return 1; }
    [[ "${fw}x$fh" == "542x427" ]] || { echo "the outer size is ${fw}x$fh, not 542x427" >&2; return 1; }
}

# A desktop ties the running window to its menu entry by the window's class.
case_window_class() {
    local wanted class
    wanted=$(sed -n 's/^StartupWMClass=//p' "$here"/../../data/*.desktop)
    class=$(xprop -id "$X11_WIN" WM_CLASS | sed -n 's/.*, "\(.*\)"$/\1/p')
    [[ -n "$wanted" && "$class" == "$wanted" ]] ||
        { echo "WM_CLASS is '$class', the desktop entry expects '$wanted'" >&2; return 1; }
}

case_window_icon() {
    local sizes
    sizes=$(xprop -id "$X11_WIN" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' |
        tr -dc '0-9x\n' | tr '\n' ' ')
    [[ "$sizes" == "16x16 24x24 32x32 48x48 64x64 " ]] ||
        { echo "_NET_WM_ICON holds '$sizes'" >&2; return 1; }
}

case_reorder_examples() {
    click_control Button1
    copy_control Memo2 "$X11_WORK/memo2"
    expect_file "$X11_WORK/memo2" $'Например, 00000111\nНапример, 00000110\n' "the reordered examples in Memo2"
}

case_click_first_line() {
    click_memo_line0 Memo1
    expect_lit "SegA SegB SegC"
}

case_toggle_d() {
    click_control SegD
    expect_lit "SegA SegB SegC SegD" || return 1
    copy_control Memo1 "$X11_WORK/memo1"
    expect_file "$X11_WORK/memo1" $'Например, 11110000\nНапример, 01100000' "Memo1 with d switched on in its first line"
}

# Without a desktop theme Qt binds redo to Ctrl+Shift+Z alone; the memo redoes on Ctrl+Y too.
case_redo_keys() {
    local toggled=$'Например, 11110000\nНапример, 01100000' start=$'Например, 11100000\nНапример, 01100000'
    click_memo_line0 Memo1
    x11_key ctrl+z
    copy_control Memo1 "$X11_WORK/memo1"
    expect_file "$X11_WORK/memo1" "$start" "Memo1 after Ctrl+Z took the toggle back" || return 1
    x11_key ctrl+y
    copy_control Memo1 "$X11_WORK/memo1"
    expect_file "$X11_WORK/memo1" "$toggled" "Memo1 after Ctrl+Y did the toggle again" || return 1
    x11_key ctrl+z ctrl+shift+z
    copy_control Memo1 "$X11_WORK/memo1"
    expect_file "$X11_WORK/memo1" "$toggled" "Memo1 after Ctrl+Z and Ctrl+Shift+Z"
}

case_paste_order() {
    printf '%s\n' "Индикатор: pgfedcba" "Индикатор: 00111111" "Индикатор: 00000110" >"$X11_WORK/paste"
    click_memo_line0 Memo1
    x11_clip_set "$X11_WORK/paste"
    x11_key ctrl+a ctrl+v
    copy_control Edit1 "$X11_WORK/edit1"
    expect_file "$X11_WORK/edit1" "Индикатор: pgfedcba" "the pasted order in Edit1" || return 1
    copy_control Memo1 "$X11_WORK/memo1"
    expect_file "$X11_WORK/memo1" $'Индикатор: 00111111\nИндикатор: 00000110\n' "the pasted patterns left in Memo1"
}

case_typed_new_order() {
    click_control Edit2
    x11_key ctrl+a
    x11_type "Индикатор: abcdefgp"
    click_control Button1
    copy_control Memo2 "$X11_WORK/memo2"
    expect_file "$X11_WORK/memo2" $'Индикатор: 11111100\nИндикатор: 01100000\n' "Memo2 reordered into the typed order"
}

case_digit_zero() {
    click_memo_line0 Memo1
    expect_lit "SegA SegB SegC SegD SegE SegF"
}

# Shift+Enter and Ctrl+Enter start real lines, as Enter does: the reordering then gives a
# result line for each line that the screen shows.
case_enter_variants() {
    click_memo_line0 Memo1
    x11_key End shift+Return
    x11_type "Индикатор: 00000001"
    x11_key ctrl+Return
    x11_type "Индикатор: 10000000"
    click_control Button1
    copy_control Memo2 "$X11_WORK/memo2"
    expect_file "$X11_WORK/memo2" \
        $'Индикатор: 11111100\nИндикатор: 10000000\nИндикатор: 00000001\nИндикатор: 01100000\n' \
        "Memo2 with a line for each line typed after Shift+Enter and Ctrl+Enter"
}

# A pasted line that wraps far taller than the memo, then the keys that once brought the
# program down on such a line, then a storm of keys drawn from a seed: the program must live
# through all of them. Enter and Backspace cancel out in the first run, so the line must come
# back unchanged; the memo gets its old text back at the end, for the cases after this one.
storm_seed=${E2E_STORM_SEED:-1}
storm_keys=(Prior Next Return BackSpace Delete Left Right Up Down Home End ctrl+Home ctrl+End
    shift+Return ctrl+Return KP_Enter 0 1 space shift+Down shift+Prior)
case_long_line_keys() {
    local memo=$1 saved="$X11_WORK/$1-saved" long="$X11_WORK/long-line" line keys=() i
    copy_control "$memo" "$saved"
    line="Индикатор: $(printf '0110 1001 %.0s' {1..60})"
    printf '%s' "$line" >"$long"
    click_memo_line0 "$memo"
    x11_clip_set "$long"
    x11_key ctrl+a ctrl+v
    x11_key Prior Next Return BackSpace
    copy_control "$memo" "$X11_WORK/copied"
    expect_file "$X11_WORK/copied" "$line" "the long line after Page_Up, Page_Down, Enter and Backspace" || return 1

    click_memo_line0 "$memo"
    x11_key ctrl+End Return Left Down Return BackSpace
    RANDOM=$storm_seed
    for ((i = 0; i < 300; i++)); do keys+=("${storm_keys[RANDOM % ${#storm_keys[@]}]}"); done
    x11_key --delay 5 "${keys[@]}"
    copy_control "$memo" "$X11_WORK/copied"

    click_memo_line0 "$memo"
    x11_clip_set "$saved"
    x11_key ctrl+a ctrl+v
    copy_control "$memo" "$X11_WORK/copied"
    cmp -s "$saved" "$X11_WORK/copied" || { echo "$memo did not get its text back" >&2; return 1; }
}

# A press inside a selection starts a new selection there, as a press anywhere else does:
# Qt's own drag of the selected text would move the first line down the list.
case_press_in_selection_drags_nothing() {
    local l t w h x y step
    read -r l t w h <<<"${rect[Memo1]}"
    copy_control Memo1 "$X11_WORK/before"
    click_memo_line0 Memo1
    x11_key Home shift+End
    read -r x y < <(memo_line0 Memo1)
    # Apart in time from the click on the same spot, which would make a double click.
    sleep 0.7
    xdotool mousemove "$((X11_ORIGIN_X + x))" "$((X11_ORIGIN_Y + y))" mousedown 1
    for step in 1 2 3 4 5 6; do
        sleep 0.05
        xdotool mousemove "$((X11_ORIGIN_X + x))" "$((X11_ORIGIN_Y + y + 8 * step))"
    done
    sleep 0.05
    xdotool mouseup 1
    copy_control Memo1 "$X11_WORK/after"
    cmp -s "$X11_WORK/before" "$X11_WORK/after" || {
        echo "the drag changed Memo1:" >&2
        diff "$X11_WORK/before" "$X11_WORK/after" >&2
        return 1
    }
}

# A double click on the half-hidden bottom line: its first press scrolls the line into view,
# so the second may land on the line below. At each probed pixel row, the digit must show
# the line whose word the double click selected, the line a segment click changes.
case_double_click_half_hidden_line() {
    local l t w h k y word
    read -r l t w h <<<"${rect[Memo1]}"
    : >"$X11_WORK/paste"
    for ((k = 0; k < 40; k++)); do
        if ((k % 2 == 0)); then echo 1000; else echo 0100; fi >>"$X11_WORK/paste"
    done
    click_control Edit1
    x11_key ctrl+a
    x11_type abcd
    click_memo_line0 Memo1
    x11_clip_set "$X11_WORK/paste"
    x11_key ctrl+a ctrl+v
    for y in $((t + h - 5)) $((t + h - 8)) $((t + h - 11)) $((t + h - 14)); do
        click_memo_line0 Memo1
        x11_key ctrl+Home
        sleep 0.7
        xdotool mousemove "$((X11_ORIGIN_X + l + 20))" "$((X11_ORIGIN_Y + y))" click --repeat 2 --delay 60 1
        sleep 0.3
        x11_key ctrl+c
        sleep 0.3
        word=$(x11_clip_get)
        case $word in
        1000) expect_lit "SegA" || { echo "at pixel row $y, the word $word" >&2; return 1; } ;;
        0100) expect_lit "SegB" || { echo "at pixel row $y, the word $word" >&2; return 1; } ;;
        *) echo "at pixel row $y the double click selected \"$word\"" >&2; return 1 ;;
        esac
    done
}

# Typed with a 17th letter, which LCDSrc refuses.
text1="Привет, ЖКИ! Ёжик"
line1="dt 0xA8, 0x70, 0xB8, 0xB3, 0x65, 0xBF, 0x2C, 0x20, 0xA3, 0x4B, 0xA5, 0x21, 0x20, 0xA2, 0xB6, 0xB8; Привет, ЖКИ! Ёжи"
line2="dt 0xE2, 0xB5, 0xBB, 0xBA, 0xBD, 0xB8, 0x20, 0xCC, 0x35, 0x20, 0x32, 0x30, 0xEF; Щёлкни №5 20°"

# Right after start Edit1 has the focus, so Shift+Tab goes round to LCDDat and builds the line
# of the still empty LCDSrc.
case_shift_tab_at_start() {
    local sentinel
    sentinel=$(x11_sentinel)
    x11_key shift+Tab
    expect_clip "$sentinel" "dt ; " "the table line of the empty text" "Shift+Tab from Edit1"
}

case_lcd_tab() {
    local sentinel
    sentinel=$(x11_sentinel)
    click_control LCDSrc
    x11_type "$text1"
    x11_key Tab
    expect_clip "$sentinel" "$line1" "the table line on the clipboard" "Tab into LCDDat"
}

# A further click while LCDDat keeps the focus must not write the clipboard. Ctrl+A makes the
# program take PRIMARY once it has handled the click, so the wait has a definite end.
case_lcd_no_rewrite() {
    local sentinel
    sentinel=$(x11_sentinel)
    x11_primary_clear || return 1
    click_control LCDDat
    x11_key ctrl+a
    x11_poll "$X11_TIMEOUT" x11_primary_holds "$line1" ||
        { echo "LCDDat did not select its table line" >&2; return 1; }
    [[ "$(x11_clip_get)" == "$sentinel" ]] || { echo "a further click into LCDDat wrote the clipboard" >&2; return 1; }
}

case_lcd_reenter() {
    local sentinel
    sentinel=$(x11_sentinel)
    click_control LCDSrc
    click_control LCDDat
    expect_clip "$sentinel" "$line1" "the same table line again" "entering LCDDat again" || return 1

    sentinel=$(x11_sentinel)
    click_control LCDSrc
    x11_key ctrl+a
    x11_type "Щёлкни №5 20°"
    click_control LCDDat
    expect_clip "$sentinel" "$line2" "the table line of the new text" \
        "entering LCDDat after a new text"
}

# Characters beyond the Russian letters: the degree sign has its own code, the guillemets and
# the dash are shown as their ASCII look-alikes, and a pasted euro sign and no-break space,
# which the display has no glyph for, as blanks.
case_lcd_signs() {
    local sentinel
    sentinel=$(x11_sentinel)
    click_control LCDSrc
    x11_key ctrl+a
    x11_type "«Да» — 25°"
    x11_key Tab
    expect_clip "$sentinel" "dt 0x22, 0xE0, 0x61, 0x22, 0x20, 0x2D, 0x20, 0x32, 0x35, 0xEF; «Да» — 25°" \
        "the table line of the typed signs" "Tab into LCDDat" || return 1

    local pasted
    pasted=$(printf '5 \342\202\254\302\240\302\2611')  # "5 €", a no-break space, "±1"
    printf '%s' "$pasted" >"$X11_WORK/paste"
    click_control LCDSrc
    x11_clip_set "$X11_WORK/paste"
    x11_key ctrl+a ctrl+v
    x11_key Tab
    expect_clip "$pasted" "dt 0x35, 0x20, 0x20, 0x20, 0x20, 0x31; $pasted" \
        "the table line of the pasted signs" "Tab after the paste"
}

case_close() {
    xdotool windowactivate --sync "$X11_WIN" 2>/dev/null || true
    x11_close || { echo "the program still runs after Alt+F4" >&2; return 1; }
    local rc=0
    wait "$X11_APP_PID" || rc=$?
    [[ $rc == 0 ]] || { echo "the program ended with exit code $rc" >&2; return 1; }
}

# Another program destroys the X11 window, as xdotool windowclose does; the program must not
# run on without a window. Starts a second instance of its own, after the first has ended.
case_destroyed_from_outside() {
    x11_launch "$program" '^Form1$'
    xdotool windowclose "$X11_WIN" || { echo "xdotool windowclose failed" >&2; return 1; }
    x11_poll "$X11_TIMEOUT" x11_program_ended ||
        { echo "the program still runs after its window was destroyed" >&2; return 1; }
    local rc=0
    wait "$X11_APP_PID" || rc=$?
    [[ $rc == 0 ]] || { echo "the program ended with exit code $rc" >&2; return 1; }
}

write_screenshot() {
    local ext l r t b info w h
    ext=$(x11_frame_extents)
    IFS=, read -r l r t b <<<"${ext:-0,0,0,0}"
    info=$(xwininfo -id "$X11_WIN")
    w=$(awk '/^ *Width:/ {print $2}' <<<"$info")
    h=$(awk '/^ *Height:/ {print $2}' <<<"$info")
    # The copy-outs leave Memo2 all selected; a click below its lines shows it as a user
    # would see it.
    local l2 t2 w2 h2
    read -r l2 t2 w2 h2 <<<"${rect[Memo2]}"
    x11_click $((l2 + w2 / 2)) $((t2 + h2 - 20))
    x11_park_pointer
    x11_stable_shot "$X11_WORK/final.png" || x11_fail "the screen did not settle"
    mkdir -p "$(dirname "$screenshot")"
    convert "$X11_WORK/final.png" -crop "$((w + l + r))x$((h + t + b))+$((X11_ORIGIN_X - l))+$((X11_ORIGIN_Y - t))" \
        +repage -strip "$screenshot"
    x11_log "screenshot written to $screenshot"
}

x11_start
x11_launch "$program" '^Form1$'
x11_poll "$X11_TIMEOUT" x11_active_is_app || x11_fail "the window never became active"

run_case "the window stands at 224,107 with an outer size of 542 x 427" case_placement
run_case "the window's class is the desktop entry's StartupWMClass" case_window_class
run_case "the window manager gets the icon at 16, 24, 32, 48 and 64 pixels" case_window_icon
run_case "Shift+Tab right after start enters LCDDat and puts \"dt ; \" on the clipboard" case_shift_tab_at_start
run_case "Button1 right after start puts the two reordered examples into Memo2" case_reorder_examples
run_case "a click on the first example line lights a, b and c" case_click_first_line
run_case "a click on SegD lights d and switches it on in the line" case_toggle_d
run_case "Ctrl+Z takes the toggle back, and Ctrl+Y and Ctrl+Shift+Z do it again" case_redo_keys
run_case "an order line pasted into Memo1 moves into Edit1, the patterns stay" case_paste_order
run_case "a new order typed into Edit2 and Button1 reorder the pasted patterns" case_typed_new_order
run_case "a click on the first pasted line shows it in the adopted order (a to f lit)" case_digit_zero
run_case "Shift+Enter and Ctrl+Enter in Memo1 start lines that Button1 reorders one by one" case_enter_variants
x11_log "key storms from seed $storm_seed (E2E_STORM_SEED=$storm_seed repeats them)"
for memo in Memo1 Memo2; do
    run_case "a line taller than $memo survives Page_Up, Page_Down, Enter, Backspace and a key storm" \
        case_long_line_keys "$memo"
done
run_case "a drag that starts inside a selection in Memo1 moves no text" case_press_in_selection_drags_nothing
run_case "double clicks on the half-hidden bottom line of Memo1 show the line they select" case_double_click_half_hidden_line
run_case "Cyrillic text in LCDSrc (17th letter refused) and Tab put the table line on the clipboard" case_lcd_tab
run_case "a further click into LCDDat leaves the clipboard alone" case_lcd_no_rewrite
run_case "leaving LCDDat and entering it again writes the clipboard again" case_lcd_reenter
[[ -n "$screenshot" ]] && write_screenshot
run_case "typed guillemets, em dash and degree sign, and a pasted euro sign, give their codes" case_lcd_signs
run_case "Alt+F4 closes the window and the program ends with exit code 0" case_close
run_case "the window destroyed by another program (xdotool windowclose) ends the program with 0" case_destroyed_from_outside

x11_log "all $case_no cases passed"
