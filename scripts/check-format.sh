#!/usr/bin/env bash
# Checks that every C++ source of the repository is formatted as .clang-format says; with --fix,
# formats them instead. The last step of scripts/test.sh.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# Git knows the sources and what is ignored; a tree without git (a tarball, a copy) is walked
# instead, leaving out the build folders.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t sources < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h')
else
    mapfile -t sources < <(find . \( -name 'build*' -o -name .git \) -prune -o \
        -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort)
fi
# Checking nothing would pass for checking everything.
if ((${#sources[@]} == 0)); then
    echo "format: found no C++ source to check" >&2
    exit 1
fi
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
