#!/usr/bin/env bash
# Runs a window suite on the xcb platform in a private X session of its own (Xvfb and openbox,
# as tests/e2e/x11-session.sh sets them up), so that it meets a real X server: its fonts, its
# selection owners, its screen to take a picture of.
#
# usage: on_x11.sh COMMAND [ARGUMENT...]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
(($# > 0)) || { echo "usage: on_x11.sh COMMAND [ARGUMENT...]" >&2; exit 2; }
# shellcheck source=../e2e/x11-session.sh
source "$here/../e2e/x11-session.sh"
trap x11_stop EXIT
x11_start >/dev/null
rc=0
XDG_RUNTIME_DIR="$X11_WORK/runtime" QT_QPA_PLATFORM=xcb "$@" || rc=$?
exit "$rc"
