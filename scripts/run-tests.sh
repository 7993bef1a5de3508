#!/usr/bin/env bash
# Builds everything and runs the whole test suite headless, twice: once in the
# normal build, once built with AddressSanitizer, UndefinedBehaviorSanitizer and
# leak detection (any report fails the run). Suites that need X11 get a private
# Xvfb server, the others the offscreen platform. Arguments go to ctest.
# Then the fuzz targets run for a bounded time each (scripts/run-fuzz.sh;
# ULVO_FUZZ_SECONDS per target, 15 by default).
# ULVO_TEST_QUICK=1 skips the sanitizer pass and the fuzzing (for a quick
# local round).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh" test fuzz

runtime=$(mktemp -d)
chmod 0700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime"

# Media suites play real files in real time; on a loaded machine (the sanitizer
# pass above all) a pipeline can miss its start-up limit, so a failed suite gets
# one more run, and the sanitizer pass runs fewer suites at once. A sanitizer
# report fails the run even when the suite's second run passes: a report makes
# its suite fail, and ctest prints a failed run's output, so it is in the log.
sanitizer_report='ERROR: (AddressSanitizer|LeakSanitizer)|SUMMARY: UndefinedBehaviorSanitizer|runtime error:'
run_suite() {
    local build=$1 jobs=$2; shift 2
    export XDG_CACHE_HOME="$build/tests/cache"
    mkdir -p "$build/tests/stores" "$XDG_CACHE_HOME"
    local log="$build/tests/ctest-output.log" status=0
    (cd "$build" && xvfb-run -a -s "-screen 0 1280x1024x24 +extension GLX" \
        ctest --output-on-failure --parallel "$jobs" --repeat until-pass:2 "$@") 2>&1 \
        | tee "$log" || status=$?
    if grep -qE "$sanitizer_report" "$log"; then
        echo "== Sanitizer reports in $log (the run fails even where a retry passed):" >&2
        grep -E "$sanitizer_report" "$log" | head -n 20 >&2
        return 1
    fi
    return "$status"
}

echo "== Build and test: $here/build"
"$here/scripts/build.sh" "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DULVO_SANITIZE=OFF \
    -DULVO_BUILD_TESTS=ON
run_suite "$here/build" "$(nproc)" "$@"

if [ "${ULVO_TEST_QUICK:-0}" != "1" ]; then
    echo "== Build and test with the sanitizers: $here/build-sanitize"
    "$here/scripts/build.sh" "$here/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DULVO_SANITIZE=ON \
        -DULVO_BUILD_TESTS=ON
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:fast_unwind_on_malloc=0:print_suppressions=0"
    # The suites that draw video through Mesa's software GL use its LLVM-free
    # rasterizer in this build (tests/CMakeLists.txt says why).
    run_suite "$here/build-sanitize" "$(( ($(nproc) + 1) / 2 ))" "$@"
fi

if [ "${ULVO_TEST_QUICK:-0}" != "1" ]; then
    echo "== Bounded fuzzing"
    "$here/scripts/run-fuzz.sh" "${ULVO_FUZZ_SECONDS:-15}"
fi
