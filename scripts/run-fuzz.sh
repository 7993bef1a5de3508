#!/usr/bin/env bash
# Builds the fuzz targets (build-fuzz/, clang, libFuzzer with AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs each one: first over its kept
# regression inputs (tests/fuzz/regressions/<target>/), then fuzzing from its
# seed corpus (tests/fuzz/corpus/<target>/) for a bounded time. Any crash,
# sanitizer report or broken invariant fails the run; the input that caused it
# is kept in build-fuzz/artifacts/.
# Usage: run-fuzz.sh [SECONDS_PER_TARGET]   (default 20)
# ULVO_FUZZ_TARGETS="uri-list store-tags" runs only those; ULVO_FUZZ_ARGS adds
# libFuzzer options (e.g. "-runs=10000000 -jobs=8 -workers=8" for a long run,
# which then ends on the run count rather than the time).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
"$here/scripts/deps.sh" fuzz

build="$here/build-fuzz"
echo "== Build the fuzz targets: $build"
"$here/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DULVO_BUILD_FUZZ=ON -DULVO_BUILD_TESTS=OFF -DULVO_SANITIZE=OFF

fuzz="$here/tests/fuzz"
artifacts="$build/artifacts"
mkdir -p "$artifacts"
# Corpus growth and the targets' scratch files stay out of the source tree,
# in memory where there is a tmpfs.
work=$(mktemp -d /dev/shm/ulvo-fuzz.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT

targets=${ULVO_FUZZ_TARGETS:-$(cd "$fuzz/corpus" && ls)}
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
failed=()
for target in $targets; do
    exe="$build/tests/fuzz/fuzz-$target"
    if [ ! -x "$exe" ]; then
        echo "== $target: no such fuzz target" >&2
        failed+=("$target")
        continue
    fi
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
    export LSAN_OPTIONS="suppressions=$fuzz/lsan.supp:print_suppressions=0"
    export TMPDIR="$work/tmp-$target"
    mkdir -p "$TMPDIR" "$work/corpus-$target"
    options=(-timeout=20 -rss_limit_mb=4096 -detect_leaks=1
             "-artifact_prefix=$artifacts/$target-")

    regressions="$fuzz/regressions/$target"
    if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
        echo "== $target: replaying $(ls "$regressions" | wc -l) regression input(s)"
        if ! "$exe" "${options[@]}" "$regressions"/* >"$work/$target-replay.log" 2>&1; then
            tail -n 60 "$work/$target-replay.log" >&2
            failed+=("$target (regression)")
            continue
        fi
    fi

    echo "== $target: fuzzing for ${seconds}s"
    # shellcheck disable=SC2086 # ULVO_FUZZ_ARGS is a list of options
    # From the scratch folder, where -jobs writes its fuzz-N.log files.
    if ! (cd "$work" && rm -f fuzz-*.log && "$exe" "${options[@]}" \
            -max_total_time="$seconds" -print_final_stats=1 ${ULVO_FUZZ_ARGS:-} \
            "$work/corpus-$target" "$fuzz/corpus/$target" >"$work/$target.log" 2>&1); then
        tail -n 60 "$work/$target.log" "$work"/fuzz-*.log >&2 2>/dev/null || true
        failed+=("$target")
        continue
    fi
    grep -h -E "^stat::number_of_executed_units|^stat::average_exec_per_sec" \
        "$work/$target.log" "$work"/fuzz-*.log 2>/dev/null | sed "s/^/   $target /" || true
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "== Fuzzing failed: ${failed[*]} (inputs in $artifacts)" >&2
    exit 1
fi
echo "== Fuzzing passed:" $targets
