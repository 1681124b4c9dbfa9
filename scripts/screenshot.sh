#!/usr/bin/env bash
# Runs the end-to-end cases on a private Xvfb and writes the window as they leave it, frame
# included, to docs/screenshot.png (or the file given as the first argument).
# BUILD_DIR picks the build folder (default: build).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${BUILD_DIR:-build}
out=${1:-docs/screenshot.png}
[[ "$out" == /* ]] || out="$PWD/$out"

bash scripts/setup.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target dispcode
bash tests/e2e/window_e2e.sh "$build/app/dispcode" --screenshot "$out"
