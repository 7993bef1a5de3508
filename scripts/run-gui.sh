#!/usr/bin/env bash
# Builds the program and starts it on the default set-up: the media index in the
# user's data folder and the bundled plug-ins. Arguments go to the program
# (a URL as the last one is played as a playlist).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh"
"$here/scripts/build.sh" "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
"$here/scripts/first-run.sh" "$here/build"
exec "$here/build/src/ulvo-test-gui" "$@"
