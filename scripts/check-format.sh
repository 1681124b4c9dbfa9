#!/usr/bin/env bash
# Checks that every C++ source of the repository is formatted as .clang-format says; with --fix,
# formats them instead. The last step of scripts/test.sh.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

mapfile -t sources < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h')
if [[ "${1:-}" == --fix ]]; then
    clang-format -i "${sources[@]}"
    exit 0
fi
if ! clang-format --dry-run -Werror "${sources[@]}"; then
    echo "format: the files above differ from .clang-format;" \
        "scripts/check-format.sh --fix formats them" >&2
    exit 1
fi
echo "format: ${#sources[@]} files as .clang-format says"
