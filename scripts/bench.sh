#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them all, then prints one Markdown table with every
# figure beside its target. Not part of scripts/test.sh. Takes a few minutes.
#
#   scripts/bench.sh            everything
#   scripts/bench.sh --quick    shorter runs, for trying a change (noisier)
#
# dispcode-cli remap runs on a 100 MB table beside cat of the same file (bench/remap.py).
# The window is measured twice: offscreen for the handlers, and on a private Xvfb (no window
# manager) for start-up to the mapped window and peak memory, beside bench/minimal_window.
# Exits non-zero when a target is missed.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

min_time=0.5
startup_runs=25
if [[ "${1:-}" == --quick ]]; then
    min_time=0.1
    startup_runs=7
fi

bash scripts/setup.sh
build=${DISPCODE_BENCH_BUILD:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDISPCODE_BUILD_BENCH=ON \
    -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target bench_core bench_window startup_probe minimal_window dispcode \
    dispcode-cli
work="$build/results"
mkdir -p "$work"

echo "bench: core" >&2
"$build/bench/bench_core" --benchmark_min_time="$min_time" --benchmark_format=json \
    --benchmark_out="$work/core.json" >/dev/null
echo "bench: plain Python" >&2
python3 bench/reorder.py --lines 100000 >"$work/python.json"
echo "bench: dispcode-cli remap beside cat" >&2
python3 bench/remap.py --cli "$build/cli/dispcode-cli" --work "$work" >"$work/remap.json"
echo "bench: window, offscreen" >&2
QT_QPA_PLATFORM=offscreen "$build/bench/bench_window" --benchmark_min_time="$min_time" \
    --benchmark_format=json --benchmark_out="$work/window.json" >/dev/null 2>"$work/window.log"

echo "bench: start-up and memory on Xvfb" >&2
display=
for n in $(seq 90 140); do
    if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then display=$n; break; fi
done
[[ -n "$display" ]] || { echo "bench: no free X display number" >&2; exit 1; }
home=$(mktemp -d)
mkdir -m 700 "$home/runtime"
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$home"' EXIT
for _ in $(seq 200); do
    xdpyinfo -display ":$display" >/dev/null 2>&1 && break
    sleep 0.05
done
: >"$work/startup.jsonl"
# Alternating runs, so that a busy moment of the machine hits both programs alike.
for _ in $(seq "$startup_runs"); do
    for program in dispcode minimal; do
        binary="$build/app/dispcode"
        [[ $program == minimal ]] && binary="$build/bench/minimal_window"
        result=$(env -i DISPLAY=":$display" HOME="$home" XDG_RUNTIME_DIR="$home/runtime" \
            LANG=C.UTF-8 PATH=/usr/bin:/bin "$build/bench/startup_probe" 1 "$binary")
        echo "{\"program\": \"$program\", ${result#\{}" >>"$work/startup.jsonl"
    done
done

echo "Machine: $(getconf _NPROCESSORS_ONLN) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)"
echo
python3 bench/report.py "$work"
