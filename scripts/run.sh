#!/usr/bin/env bash
# Installs what is missing, builds both programs into build/ (the window, build/app/dispcode,
# and the command-line companion, build/cli/dispcode-cli) and starts the window. Arguments go
# on to dispcode (--help, --version).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

bash "$root/scripts/setup.sh" --build-only
# Without the tests, which need GoogleTest, Qt Test and Python; scripts/test.sh turns them on
# again in the same folder.
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
    >/dev/null
cmake --build "$root/build" --target dispcode dispcode-cli
echo "run.sh: built build/app/dispcode and build/cli/dispcode-cli"
# Without a display the program itself says in one line what is missing and ends with 1.
exec "$root/build/app/dispcode" "$@"
