#!/usr/bin/env bash
# Runs a command on an X server of its own with a window manager (openbox)
# managing it, as on a tester's desktop: windows get frames, are placed and
# stacked by the manager, and full-screen and stay-on-top requests go through
# it. Fails when the server or the manager does not come up.
#
# The server picks a free display number itself and writes it once it takes
# connections (-displayfd): with other X servers starting beside it, a number
# guessed from the lock files may be taken by then, and the manager would
# then find another server (and its manager) there. The manager counts as up
# once it has set _NET_SUPPORTING_WM_CHECK on the root window. xprop -spy
# reports the root window's properties as they are and each one as it
# changes, a line at a time (stdbuf: its output is a pipe); it is given no
# property name, as it gives up on one that no window has yet. The limit only
# matters when something hangs: ULVO_WM_START_SECONDS, 120 by default.
set -euo pipefail
limit=${ULVO_WM_START_SECONDS:-120}
work=$(mktemp -d)
server="" manager="" spy=""
stop_all() {
    for pid in $spy $manager $server; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap stop_all EXIT
fail() {
    echo "with-window-manager: $*" >&2
    exit 1
}

mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1280x1024x24 +extension GLX -nolisten tcp \
    3>"$work/displayfd" >"$work/server.log" 2>&1 &
server=$!
display=""
read -r -t "$limit" display <"$work/displayfd" || true
if [ -z "$display" ]; then
    cat "$work/server.log" >&2
    fail "Xvfb did not start"
fi
export DISPLAY=":$display"
unset XAUTHORITY

mkfifo "$work/spy"
stdbuf -oL xprop -spy -root >"$work/spy" 2>/dev/null &
spy=$!
exec 4<"$work/spy"
openbox --sm-disable >"$work/manager.log" 2>&1 &
manager=$!
deadline=$((SECONDS + limit))
managed=0
while [ "$SECONDS" -lt "$deadline" ]; do
    line=""
    if read -r -t 1 line <&4; then
        case "$line" in "_NET_SUPPORTING_WM_CHECK(WINDOW): window id"*) managed=1; break ;; esac
    elif [ $? -le 128 ]; then
        break # the spy ended: the server is gone
    fi
    kill -0 "$manager" 2>/dev/null || break
done
exec 4<&-
if [ "$managed" -ne 1 ]; then
    cat "$work/manager.log" >&2
    if kill -0 "$manager" 2>/dev/null; then
        fail "openbox does not manage display $DISPLAY"
    fi
    fail "openbox did not start on display $DISPLAY"
fi
kill "$spy" 2>/dev/null || true
wait "$spy" 2>/dev/null || true
spy=""

export ULVO_E2E_WINDOW_MANAGER=openbox
status=0
"$@" || status=$?
exit "$status"
