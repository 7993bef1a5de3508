# Shell functions for the suites that run the program as installed; sourced.
# Needs: $scratch (a fresh folder of the suite's), $probe (the probe library).

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# expect FILE TEXT WHAT: FILE holds TEXT (a fixed string), else the suite fails
# naming WHAT and showing the file.
expect() {
    if ! grep -qF -- "$2" "$1"; then
        echo "---- $1" >&2
        tail -n 40 "$1" >&2
        fail "$3: no '$2' in $1"
    fi
}

# run_installed NAME PROGRAM WANT [VARIABLE=VALUE...]: runs PROGRAM under the
# X server of the test command with nothing of the caller's environment but
# the display, private home and runtime folders, GStreamer's registry cache
# and the variables given; the probe closes it once the renderer combo lists
# every renderer WANT names (comma-separated). NAME.out holds the probe's
# report, NAME.log the program's log. Only a hang reaches the time limit.
run_installed() {
    local name=$1 program=$2 want=$3
    shift 3
    [ -n "${DISPLAY:-}" ] || fail "no X server: run the suite under xvfb-run (the test command does)"
    mkdir -p "$scratch/home" "$scratch/runtime"
    chmod 0700 "$scratch/runtime"
    local environment=(PATH=/usr/bin:/bin HOME="$scratch/home" DISPLAY="$DISPLAY"
                       XDG_RUNTIME_DIR="$scratch/runtime" LD_PRELOAD="$probe"
                       ULVO_PROBE_WANT="$want")
    [ -n "${XAUTHORITY:-}" ] && environment+=(XAUTHORITY="$XAUTHORITY")
    [ -n "${XDG_CACHE_HOME:-}" ] && environment+=(XDG_CACHE_HOME="$XDG_CACHE_HOME")
    local status=0
    env -i "${environment[@]}" "$@" timeout 600 "$program" \
        > "$scratch/$name.out" 2> "$scratch/$name.log" || status=$?
    [ "$status" -eq 0 ] || { tail -n 40 "$scratch/$name.log" >&2;
                             fail "$program ended with status $status (124: it hung)"; }
}

# expect_installed NAME PREFIX LIBDIR [ALSO]: the run NAME loaded the
# framework's libraries and its two plug-ins from PREFIX, and from nowhere
# else but the folder ALSO.
expect_installed() {
    local name=$1 prefix=$2 libdir=$3 also=${4:-$2}
    local plugins="$prefix/$libdir/ulvo/plugins"
    expect "$scratch/$name.log" "loaded plug-in \"$plugins/libulvo-gst-renderer.so\"" \
        "the renderer plug-in from the installed plug-in folder"
    expect "$scratch/$name.log" "loaded plug-in \"$plugins/libulvo-tracker-source.so\"" \
        "the source plug-in from the installed plug-in folder"
    expect "$scratch/$name.out" "ulvo-probe: library $prefix/" "a framework library mapped"
    if grep "^ulvo-probe: library " "$scratch/$name.out" \
        | grep -vF -e "library $prefix/" -e "library $also/" >&2; then
        fail "framework libraries mapped from outside $prefix"
    fi
}
