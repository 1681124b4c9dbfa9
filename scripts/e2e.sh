#!/usr/bin/env bash
# Installs what is missing, builds, and runs only the end-to-end tests (label e2e): the window
# on its own Xvfb and under Weston on Wayland, the start-up cases, the desktop files' validators
# and the .deb package.
# BUILD_DIR picks the build folder (default: build); arguments go on to ctest.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${BUILD_DIR:-build}

bash scripts/setup.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build"
ctest --test-dir "$build" -L e2e --output-on-failure -j "$(nproc)" "$@"
