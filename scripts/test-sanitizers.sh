#!/usr/bin/env bash
# Builds every program and test with AddressSanitizer and UndefinedBehaviorSanitizer (clang)
# and runs the whole test suite on that build. Any report fails the run: UBSan does not
# recover, ASan halts on the first error, and LeakSanitizer runs at every exit.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/setup.sh
build=${DISPCODE_SANITIZER_BUILD:-build-sanitizers}
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
mkdir -p "$build"
# The default options go into every executable, tests started with a cleared environment too.
clang++ -c -O1 -o "$build/sanitizer_defaults.o" scripts/sanitizers/defaults.cpp

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DDISPCODE_WERROR=ON \
    -DCMAKE_CXX_FLAGS="$flags -O1" \
    -DCMAKE_EXE_LINKER_FLAGS="$flags $PWD/$build/sanitizer_defaults.o" >/dev/null
cmake --build "$build"
# cli.stream and cli.remap_stream cap the program's heap at a few megabytes to prove that it
# streams; the sanitizers' own allocator cannot start under such a cap, and the same code runs
# under them in every other cli test.
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -E '^cli\.(remap_)?stream$' "$@"
