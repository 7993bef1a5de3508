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
export XDG_RUNTIME_DIR="$runtime"

# What each pass retried, for the summary at the end of the run (also when a
# pass fails and the run stops there).
summary=()
print_summary() {
    echo
    echo "== Summary"
    if [ ${#summary[@]} -eq 0 ]; then
        echo "no pass finished"
    fi
    for line in "${summary[@]+"${summary[@]}"}"; do
        echo "$line"
    done
}
trap 'print_summary; rm -rf "$runtime"' EXIT

# The suites of a build that carry a label, one name a line.
labelled_suites() {
    (cd "$1" && ctest -N -L "$2") | sed -n 's/^ *Test *#[0-9]*: *//p'
}

# Media suites play real files in real time; on a loaded machine (the sanitizer
# pass above all) a pipeline can miss its start-up limit. Those suites carry the
# CTest label media-retry (tests/CMakeLists.txt says how to give it) and get one
# more run after a failure; every other suite fails at its first run. The
# sanitizer pass runs fewer suites at once. A sanitizer report fails the run
# even when a retry passed: ctest prints a failed run's output, so the report
# is in the log.
sanitizer_report='ERROR: (AddressSanitizer|LeakSanitizer)|SUMMARY: UndefinedBehaviorSanitizer|runtime error:'
run_ctest() {
    local build=$1 jobs=$2; shift 2
    (cd "$build" && xvfb-run -a -s "-screen 0 1280x1024x24 +extension GLX" \
        ctest --output-on-failure --parallel "$jobs" "$@") 2>&1
}
run_suite() {
    local build=$1 jobs=$2; shift 2
    export XDG_CACHE_HOME="$build/tests/cache"
    mkdir -p "$build/tests/stores" "$XDG_CACHE_HOME"
    local log="$build/tests/ctest-output.log" failed_list="$build/Testing/Temporary/LastTestsFailed.log"
    local status=0
    rm -f "$failed_list"
    run_ctest "$build" "$jobs" "$@" | tee "$log" || status=$?

    local failed=() retryable=() retry=() no_retry=()
    if [ "$status" -ne 0 ] && [ -s "$failed_list" ]; then
        mapfile -t failed < <(sed 's/^[0-9]*://' "$failed_list")
        mapfile -t retryable < <(labelled_suites "$build" media-retry)
        for suite in "${failed[@]}"; do
            if printf '%s\n' "${retryable[@]+"${retryable[@]}"}" | grep -qxF -- "$suite"; then
                retry+=("$suite")
            else
                no_retry+=("$suite")
            fi
        done
    fi
    local retried_line="none"
    if [ ${#retry[@]} -gt 0 ]; then
        echo "== Retrying the media suites that failed: ${retry[*]}"
        local pattern
        pattern="^($(printf '%s\n' "${retry[@]}" | sed 's/[][\.*^$+?(){}|]/\\&/g' | paste -sd'|'))\$"
        rm -f "$failed_list"
        local retry_status=0
        run_ctest "$build" "$jobs" -R "$pattern" | tee -a "$log" || retry_status=$?
        local again=()
        if [ "$retry_status" -ne 0 ]; then
            if [ -s "$failed_list" ]; then
                mapfile -t again < <(sed 's/^[0-9]*://' "$failed_list")
            else
                again=("${retry[@]}")
            fi
        fi
        retried_line=""
        for suite in "${retry[@]}"; do
            if printf '%s\n' "${again[@]+"${again[@]}"}" | grep -qxF -- "$suite"; then
                retried_line+="$suite (failed again) "
            else
                retried_line+="$suite (passed on its retry) "
            fi
        done
        [ ${#again[@]} -eq 0 ] && [ ${#no_retry[@]} -eq 0 ] && status=0
    fi
    summary+=("$build: suites that needed their retry: ${retried_line% }")
    if [ ${#no_retry[@]} -gt 0 ]; then
        summary+=("$build: failed (no retry): ${no_retry[*]}")
    elif [ "$status" -ne 0 ] && [ ${#failed[@]} -eq 0 ]; then
        summary+=("$build: ctest failed (exit status $status) before naming a suite")
    fi
    if grep -qE "$sanitizer_report" "$log"; then
        echo "== Sanitizer reports in $log (the run fails even where a retry passed):" >&2
        grep -E "$sanitizer_report" "$log" | head -n 20 >&2
        summary+=("$build: sanitizer reports in $log")
        return 1
    fi
    [ "$status" -eq 0 ] && summary+=("$build: passed")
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
    summary+=("fuzzing: failed")
    "$here/scripts/run-fuzz.sh" "${ULVO_FUZZ_SECONDS:-15}"
    summary[-1]="fuzzing: passed"
fi
