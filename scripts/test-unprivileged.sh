#!/usr/bin/env bash
# Runs the command-line suites and the end-to-end cases of the window and the package once more
# as a user meets the tools: as an unprivileged user (nobody) with an empty environment, so
# that no test passes on root's rights, a HOME or a locale of its own. Part of scripts/test.sh;
# does nothing unless run as root.
#
#   scripts/test-unprivileged.sh BUILD
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build=${1:?usage: test-unprivileged.sh BUILD}
if ((EUID != 0)); then
    echo "unprivileged: already running as an unprivileged user; the suites ran as such"
    exit 0
fi
as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups env -i PATH=/usr/bin:/bin)
cli=$PWD/$build/cli/dispcode-cli
if ! "${as_nobody[@]}" test -x "$cli" -a -r tests/cli/remap_test.py; then
    echo "unprivileged: skipped, the user nobody cannot reach $cli and the tests"
    exit 0
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
failed=0
for suite in cases files; do
    echo "== cli.remap_$suite as nobody"
    "${as_nobody[@]}" python3 tests/cli/remap_test.py --cli "$cli" "$suite" || failed=1
done
echo "== cli.cases as nobody"
"${as_nobody[@]}" python3 tests/cli/cli_test.py --cli "$cli" --version "$version" \
    --makefile tests/cli/strings.mk cases || failed=1
for suite in cases makefile; do
    echo "== cli.font_$suite as nobody"
    "${as_nobody[@]}" python3 tests/cli/font_test.py --cli "$cli" "$suite" || failed=1
done
echo "== cli.inplace as nobody"
"${as_nobody[@]}" python3 tests/cli/inplace_test.py --cli "$cli" --check-in-place || failed=1
# The cases that set up their own X server, compositor, keymap and locale.
program=$PWD/$build/app/dispcode
if [[ -x "$program" ]]; then
    for suite in window wayland; do
        echo "== e2e.$suite as nobody"
        "${as_nobody[@]}" bash "tests/e2e/${suite}_e2e.sh" "$program" || failed=1
    done
    echo "== e2e.package_deb as nobody"
    programs=(dispcode)
    [[ -x "$cli" ]] && programs+=(dispcode-cli)
    "${as_nobody[@]}" bash tests/e2e/package_deb.sh "$PWD" "$(basename data/*.desktop .desktop)" \
        "${programs[@]}" || failed=1
fi
exit "$failed"
