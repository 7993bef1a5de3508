#!/usr/bin/env bash
# Builds an optimised tree (build-bench/) and runs every benchmark under
# bench/: each program named bench-* prints one line per figure (what was
# measured, our figure, a bare baseline's figure measured in the same run,
# the ratio, whether the bound holds). The lines are also collected in
# build-bench/bench.csv. Exits non-zero when any bound fails. Timing never
# enters the test suite; run this on an otherwise idle machine.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh"
build="$here/build-bench"
"$here/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DULVO_BUILD_BENCH=ON \
    -DULVO_BUILD_TESTS=OFF -DULVO_SANITIZE=OFF

runtime=$(mktemp -d)
chmod 0700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime"
export XDG_CACHE_HOME="$build/cache"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export ULVO_AUTOLOAD=none
export ULVO_BENCH_CSV="$build/bench.csv"
mkdir -p "$XDG_CACHE_HOME"
echo "bench,figure,ours,baseline,unit,baseline measured,ratio,bound,holds,chart,size" > "$ULVO_BENCH_CSV"

status=0
while IFS= read -r program; do
    "$program" || status=1
done < <(find "$build/bench" -type f -name 'bench-*' -perm -u+x | sort)
echo "Figures written to $ULVO_BENCH_CSV"
exit $status
