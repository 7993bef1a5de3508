#!/usr/bin/env bash
# Runs a command on an X server of its own with a window manager (openbox)
# managing it, as on a tester's desktop: windows get frames, are placed and
# stacked by the manager, and full-screen and stay-on-top requests go through
# it. Fails when the manager does not come up.
set -euo pipefail
if [ "${1:-}" != "--inside" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24 +extension GLX" "$0" --inside "$@"
fi
shift
openbox --sm-disable >/dev/null 2>&1 &
manager=$!
trap 'kill "$manager" 2>/dev/null || true; wait "$manager" 2>/dev/null || true' EXIT
for _ in $(seq 1 200); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
        break
    fi
    if ! kill -0 "$manager" 2>/dev/null; then
        echo "with-window-manager: openbox did not start" >&2
        exit 1
    fi
    sleep 0.05
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    echo "with-window-manager: openbox does not manage display $DISPLAY" >&2
    exit 1
fi
export ULVO_E2E_WINDOW_MANAGER=openbox
"$@"
