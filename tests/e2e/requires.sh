# shellcheck shell=bash
# e2e_require TOOL...: ends the test with status 77, which CTest reports as skipped
# (SKIP_RETURN_CODE), when a program it needs is not installed: a package build has no X
# server, compositor or desktop tools, and its test run skips these cases instead of failing.
e2e_require() {
    local tool missing=()
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
    done
    if ((${#missing[@]})); then
        echo "SKIP: needs ${missing[*]}, not installed here"
        exit 77
    fi
}
