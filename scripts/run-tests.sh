#!/usr/bin/env bash
# Builds everything and runs the whole test suite headless: the suites that need
# X11 get a private Xvfb server, the others the offscreen platform.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh"
build="$here/build"
"$here/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo

runtime=$(mktemp -d)
chmod 0700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime"
export XDG_CACHE_HOME="$build/tests/cache"
mkdir -p "$build/tests/stores" "$XDG_CACHE_HOME"

cd "$build"
xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --output-on-failure --parallel "$(nproc)" "$@"
