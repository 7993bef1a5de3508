#!/usr/bin/env bash
# Builds an optimised tree (build-bench/) and runs every benchmark under
# bench/: each program named bench-* prints one line per figure (what was
# measured, our figure, a bare baseline's figure measured in the same run,
# the ratio, the bound and whether it holds). The lines are also collected in
# build-bench/bench.csv; the scaling figures are drawn as
# build-bench/bench-scaling.png (time against size, ours beside the baseline).
# Ends with a summary; exits non-zero when any bound fails or a bench program
# fails. Timing never enters the test suite; run this on an otherwise idle
# machine. Arguments, when given, pick bench programs by name (bench-startup).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh" bench
build="$here/build-bench"
# The test tree is configured (the responsiveness bench runs the monkey's
# classes) but only the bench programs and what they start are built.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DULVO_BUILD_BENCH=ON \
    -DULVO_BUILD_TESTS=ON -DULVO_SANITIZE=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target ulvo-benches

runtime=$(mktemp -d)
chmod 0700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime"
export XDG_CACHE_HOME="$build/cache"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export ULVO_AUTOLOAD=none
export ULVO_BENCH_CSV="$build/bench.csv"
mkdir -p "$XDG_CACHE_HOME"
echo "bench,figure,ours,baseline,unit,baseline measured,ratio,bound,holds,chart,size" \
    > "$ULVO_BENCH_CSV"

programs=()
while IFS= read -r program; do
    if [ $# -eq 0 ] || [[ " $* " == *" $(basename "$program") "* ]]; then
        programs+=("$program")
    fi
done < <(find "$build/bench" -type f -name 'bench-*' -perm -u+x | sort)
if [ ${#programs[@]} -eq 0 ]; then
    echo "no bench program matches: $*" >&2
    exit 2
fi

status=0
failed_programs=()
for program in "${programs[@]}"; do
    echo "== $(basename "$program")"
    code=0
    "$program" || code=$?
    if [ $code -ne 0 ]; then
        status=1
        failed_programs+=("$(basename "$program") (exit status $code)")
    fi
done

echo
echo "Figures written to $ULVO_BENCH_CSV"
"$build/bench/chart/ulvo-bench-chart" "$ULVO_BENCH_CSV" "$build/bench-scaling.png" || status=1
echo "Programs run: ${#programs[@]}; failed: ${#failed_programs[@]}"
for failed in "${failed_programs[@]+"${failed_programs[@]}"}"; do
    echo "  FAILED: $failed"
done
exit $status
