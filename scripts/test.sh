#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the normal build, then the
# whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz
# target briefly on its corpus, and last the formatting of the sources.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDISPCODE_WERROR=ON
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"
bash scripts/test-sanitizers.sh
bash scripts/fuzz.sh --brief
bash scripts/check-format.sh
