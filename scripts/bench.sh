#!/usr/bin/env bash
# Builds the benchmarks (Release), runs them and prints one Markdown table with every figure
# beside its yardstick and target, each row with the runs it left out. Not part of
# scripts/test.sh.
#
#   scripts/bench.sh            everything
#   scripts/bench.sh --quick    fewer runs, for trying a change (noisier)
#
# The window's figures come from a real X server: the private Xvfb with openbox that the
# end-to-end tests use, the window driven from outside through XTEST by bench/xdrive, each
# action timed until the program's CPU has stopped, the screen (DAMAGE) has been quiet and the
# program answers _NET_WM_PING again, beside bench/yardstick (stock Qt widgets doing the same
# jobs, starting as dispcode starts) and bench/minimal_window (one label). Start-up is timed to
# the first full frame, under openbox and then without a window manager. dispcode-cli runs
# beside cat and a tuned plain C++ program for each job (bench/cli.py). Every ratio is taken
# within this one run. Exits non-zero when a target is missed.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD

quick=
[[ "${1:-}" == --quick ]] && quick=1
if [[ -n $quick ]]; then
    min_time=0.1 startup_runs=9 window_runs=7 paste_runs=3 big_runs=1 idle_seconds=3
    cli_mb=20
else
    # A start's time to the map spreads over half its median on this machine: medians of 25
    # starts moved from 1.22 to 1.40 times the one-label window for the same two programs,
    # medians of 100 came out the same twice.
    min_time=0.5 startup_runs=100 window_runs=15 paste_runs=7 big_runs=3 idle_seconds=5
    cli_mb=100
fi
# Fewer than 11 alternating runs let one slow moment of the machine decide a median.
cli_runs=11
sizes=(1000 10000 100000)

bash scripts/setup.sh
build=${DISPCODE_BENCH_BUILD:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDISPCODE_BUILD_BENCH=ON \
    -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target bench_core bench_window startup_probe minimal_window yardstick \
    xdrive plain_lcd plain_reorder plain_remap dispcode dispcode-cli >/dev/null
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
work="$root/$build/results"
rm -rf "$work"
mkdir -p "$work/input"
{
    echo "{\"quick\": ${quick:-0}, \"window_runs\": $window_runs, \"paste_runs\": $paste_runs,"
    echo " \"big_runs\": $big_runs, \"startup_runs\": $startup_runs, \"cli_mb\": $cli_mb,"
    echo " \"cli_runs\": $cli_runs, \"idle_seconds\": $idle_seconds}"
} >"$work/settings.json"

echo "bench: inputs" >&2
python3 bench/make_inputs.py "$work/input"

echo "bench: core" >&2
"$build/bench/bench_core" --benchmark_min_time="$min_time" --benchmark_format=json \
    --benchmark_out="$work/core.json" >/dev/null

echo "bench: the command-line tool beside cat and plain C++" >&2
python3 bench/cli.py --cli "$build/cli/dispcode-cli" --plain "$build/bench" \
    --work "$work/cli" --mb "$cli_mb" --runs "$cli_runs" >"$work/cli.jsonl"

# shellcheck source=../tests/e2e/x11-session.sh
source tests/e2e/x11-session.sh
trap x11_stop EXIT
x11_start >&2
wm_pid=${X11_PIDS[-1]}

in_session() {
    env -i DISPLAY="$DISPLAY" HOME="$X11_WORK/home" XDG_RUNTIME_DIR="$X11_WORK/runtime" \
        LANG=C.UTF-8 PATH=/usr/bin:/bin "$@"
}

dispcode="$build/app/dispcode"
yardstick="$build/bench/yardstick"
minimal="$build/bench/minimal_window"

# Alternating runs, so that a busy moment of the machine hits every program alike.
startups() {
    local wm=$1 program result
    for _ in $(seq "$startup_runs"); do
        for program in dispcode yardstick minimal; do
            result=$(in_session "$build/bench/startup_probe" "${!program}")
            echo "{\"program\": \"$program\", \"wm\": \"$wm\", ${result#\{}" >>"$work/startup.jsonl"
        done
    done
}
echo "bench: start-up on X under openbox" >&2
: >"$work/startup.jsonl"
startups openbox

xdrive() {
    in_session "$build/bench/xdrive" "$@" >>"$work/window.jsonl"
}

: >"$work/window.jsonl"
for n in "${sizes[@]}"; do
    echo "bench: window on X, $n lines" >&2
    for program in dispcode yardstick; do
        xdrive session "${!program}" --label "$program" --lines "$n" --runs "$window_runs" \
            --text "$work/input/lines$n.txt"
        xdrive paste "${!program}" --label "$program" --lines "$n" --runs "$paste_runs" \
            --text "$work/input/lines$n.txt"
    done
done
echo "bench: window on X, 1,000,000 lines" >&2
for program in dispcode yardstick; do
    xdrive paste "${!program}" --label "$program" --lines 1000000 --runs "$big_runs" \
        --text "$work/input/lines1000000.txt"
done

echo "bench: big input on X" >&2
# As many runs as the paste of plain lines it is set against: a fresh start and a second of
# pasting each, and three of them left the median to one slow moment of the machine.
xdrive paste "$dispcode" --label dispcode --lines 100000 --runs "$paste_runs" --no-button1 \
    --name paste_orders --text "$work/input/orders100000.txt"
# A stock memo's caret lays out the whole 10 MB line at every blink and keeps a core busy, so
# the yardstick's CPU never goes quiet: its action ends on the screen and the answers alone.
xdrive paste "$dispcode" --label dispcode --lines 1 --runs "$big_runs" --no-button1 \
    --name paste_10mb --text "$work/input/line10mb.txt"
xdrive paste "$yardstick" --label yardstick --lines 1 --runs "$big_runs" --no-button1 \
    --cpu-quiet 1000 --name paste_10mb --text "$work/input/line10mb.txt"
xdrive paste "$yardstick" --label yardstick-qt-font --arg --qt-font-defaults --lines 1 \
    --runs "$big_runs" --no-button1 --cpu-quiet 1000 --name paste_10mb \
    --text "$work/input/line10mb.txt"
for field in Edit1:108,58 Edit2:324,58 Memo1:108,150; do
    xdrive idle "$dispcode" --label dispcode --lines 1 --runs "$big_runs" --idle "$idle_seconds" \
        --name "idle_${field%%:*}" --field "${field#*:}" --text "$work/input/line10mb.txt"
done
# The caret beside the long line, and in it after a Delete that joined a short line to it
# without moving the caret: a blink there lays the long line out too.
for after in above joined; do
    xdrive idle "$dispcode" --label dispcode --lines 1 --runs "$big_runs" --idle "$idle_seconds" \
        --name "idle_Memo1_$after" --field 108,150 --after "$after" --text "$work/input/line10mb.txt"
done
# A stock QLineEdit keeps 32,767 characters of a paste, so only the memo compares.
xdrive idle "$yardstick" --label yardstick --lines 1 --runs 1 --idle "$idle_seconds" \
    --cpu-quiet 1000 --name idle_Memo1 --field 108,150 --text "$work/input/line10mb.txt"

echo "bench: start-up on X without a window manager" >&2
kill "$wm_pid"
wait "$wm_pid" 2>/dev/null || true
startups none

echo "bench: offscreen window (developer figures)" >&2
QT_QPA_PLATFORM=offscreen "$build/bench/bench_window" --benchmark_min_time="$min_time" \
    --benchmark_format=json --benchmark_out="$work/window_offscreen.json" \
    >/dev/null 2>"$work/window_offscreen.log"

echo "Machine: $(getconf _NPROCESSORS_ONLN) processors seen, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1);" \
    "load average (1, 5, 15 minutes) $load_before at the start, $(cut -d' ' -f1-3 /proc/loadavg) at the end."
echo
python3 bench/report.py "$work"
