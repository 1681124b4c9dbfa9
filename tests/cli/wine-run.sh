#!/usr/bin/env bash
# wine-run.sh PROGRAM.exe [ARGUMENT...]: runs a Windows console program under Wine in a private
# prefix ($DISPCODE_WINEPREFIX), quietly. Standard streams, arguments and the exit status pass
# through. wine-run.sh --start starts the prefix's Wine session and keeps it until
# wine-run.sh --stop.
#
# The first use creates the prefix (wineboot -i, a few seconds). A run that finds no session
# starts one that ends a minute after its last program, with the background services that Wine
# starts with a session. Those services are started here, with their streams on a log file:
# started by the program's own run they would hold its standard error open until the session
# ends, and a caller that waits for that stream to close would wait that long for every run.
# With a session running, a run takes some 50 ms.
set -euo pipefail
prefix=${DISPCODE_WINEPREFIX:?set DISPCODE_WINEPREFIX to the Wine prefix folder}
wine=${DISPCODE_WINE:-/usr/lib/wine/wine64}
wineserver=${DISPCODE_WINESERVER:-/usr/lib/wine/wineserver64}

export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko installers, no menu entries or file associations in the user's home.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Wine hands the program its arguments converted from the locale's character set.
export LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY

case "${1:-}" in
--stop)
    [[ -d "$prefix" ]] && "$wineserver" -k 2>/dev/null || true
    exit 0
    ;;
--start) linger=-p ;;    # until --stop
*) linger=-p60 ;;
esac

mkdir -p "$prefix"
# One caller at a time decides whether the session needs starting. Nothing started here keeps
# the lock: a service that inherited it would hold it for the session's whole life.
exec 9>"$prefix.lock"
flock 9
# wineserver exits with 2 when this prefix's server already runs; that one keeps its own time.
status=0
"$wineserver" "$linger" </dev/null >/dev/null 2>&1 9>&- || status=$?
if ((status == 0)) || [[ ! -f "$prefix.ready" ]]; then
    boot=()
    [[ -f "$prefix.ready" ]] || boot=(-i)
    if ! "$wine" wineboot "${boot[@]}" </dev/null >"$prefix.log" 2>&1 9>&-; then
        cat "$prefix.log" >&2
        echo "wine-run: could not start Wine in $prefix" >&2
        exit 125
    fi
    touch "$prefix.ready"
elif ((status != 2)); then
    echo "wine-run: wineserver failed with status $status" >&2
    exit 125
fi
exec 9>&-
[[ "${1:-}" == --start ]] && exit 0
exec "$wine" "$@"
