#!/usr/bin/env bash
# Builds the program and starts it on the default set-up: the media index in the
# user's data folder and the bundled plug-ins. Arguments go to the program
# (a URL as the last one is played as a playlist).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh"
# A fresh build folder builds the program alone; one the test command has set up
# keeps its test suites (their packages are there already).
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
[ -f "$here/build/CMakeCache.txt" ] || options+=(-DULVO_BUILD_TESTS=OFF)
"$here/scripts/build.sh" "$here/build" "${options[@]}"
"$here/scripts/first-run.sh" "$here/build"
exec "$here/build/src/ulvo-test-gui" "$@"
