#!/usr/bin/env bash
# Installs what is missing, checks that the window is configured without the test and CLI
# libraries, builds everything and runs every test: the normal build, then dispcode-cli.exe's
# command-line tests under Wine, then the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then each fuzz target briefly on its corpus, and last the
# formatting of the sources.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/setup.sh
# The window alone is configured as a packager would, with GoogleTest, CLI11 and Python out of
# reach: nothing but Qt may be required for it.
cmake --no-warn-unused-cli -S . -B build-window-only -G Ninja -DBUILD_TESTING=OFF -DDISPCODE_BUILD_CLI=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_CLI11=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON >/dev/null
# Release with warnings as errors, as the README offers both: GCC warns at -O3 of what -O2
# leaves alone.
cmake --no-warn-unused-cli -S . -B build-release-werror -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DDISPCODE_WERROR=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-release-werror
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDISPCODE_WERROR=ON -DBUILD_TESTING=ON
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"
bash scripts/test-unprivileged.sh build
bash scripts/test-windows.sh
bash scripts/test-sanitizers.sh
bash scripts/fuzz.sh --brief
bash scripts/check-format.sh
