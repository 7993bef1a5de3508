#!/usr/bin/env bash
# The program and the plug-in SDK as installed: cmake --install into a scratch
# prefix, which is then moved (a moved prefix must find its own libraries and
# plug-ins); the core library's exports checked; every installed header
# compiled on its own, a client suite and the example renderer plug-in built,
# out of tree against the moved prefix only; the example driven by the client
# suite through the installed registry; the installed program run with the
# example on ULVO_PLUGIN_PATH until its renderer combo lists the example's
# renderer beside the bundled one.
# Usage: install-sdk.sh BUILD_DIR PROBE SOURCE_DIR LIBDIR [COMPILER_LAUNCHER]
set -euo pipefail
build=$1 probe=$2 source=$3 libdir=$4 launcher=${5:-}
scratch="$build/tests/install-sdk"
rm -rf "$scratch"
mkdir -p "$scratch"
. "$source/tests/install/installed-program.sh"

cmake --install "$build" --prefix "$scratch/installed" > "$scratch/install.log"
mv "$scratch/installed" "$scratch/prefix"
prefix="$scratch/prefix"

# build_against_prefix NAME SOURCE: configures and builds the CMake project
# SOURCE out of tree in $scratch/NAME against the installed package only.
build_against_prefix() {
    local name=$1 project=$2
    local tree="$scratch/$name"
    local configure=(-S "$project" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
                     -DCMAKE_PREFIX_PATH="$prefix")
    [ -n "$launcher" ] && configure+=(-DCMAKE_CXX_COMPILER_LAUNCHER="$launcher")
    cmake "${configure[@]}" > "$scratch/$name-configure.log" 2>&1 \
        || { cat "$scratch/$name-configure.log" >&2; fail "$name does not configure"; }
    expect "$tree/CMakeCache.txt" "Ulvo_DIR:PATH=$prefix/$libdir/cmake/Ulvo" \
        "$name found the installed CMake package"
    cmake --build "$tree" > "$scratch/$name-build.log" 2>&1 \
        || { cat "$scratch/$name-build.log" >&2; fail "$name does not build"; }
    # Against the installed headers and libraries only, nothing of the build tree.
    for part in "$source/framework" "$source/platform" "$build/lib"; do
        if grep -qF "$part" "$tree/build.ninja"; then
            fail "$name's build uses $part"
        fi
    done
}
# A library exports what its export macro marks and nothing else: the core's
# registry, not its playlist parsers or its plug-in preloader.
nm -DC --defined-only "$prefix/$libdir/libqulvo.so.0" > "$scratch/qulvo.symbols"
expect "$scratch/qulvo.symbols" "UlvoRegistry::instance()" "the core library's exports"
if grep -E "UlvoM3uParser|UlvoPluginPreloader" "$scratch/qulvo.symbols" >&2; then
    fail "the core library exports its internals"
fi

build_against_prefix client "$source/tests/install/client"
build_against_prefix example "$source/examples/timer-renderer"
example="$scratch/example"

# The example driven through the installed registry by the client's suite.
env QT_QPA_PLATFORM=offscreen ULVO_PLUGIN_PATH="$example" ULVO_AUTOLOAD=ulvo-timer-renderer \
    "$scratch/client/tst_timer_renderer" > "$scratch/client.log" 2>&1 \
    || { cat "$scratch/client.log" >&2; fail "the example renderer, driven by a client"; }

run_installed sdk "$prefix/bin/ulvo-test-gui" UlvoGstRenderer,UlvoTimerRenderer \
    ULVO_PLUGIN_PATH="$example"
expect "$scratch/sdk.log" "loaded plug-in \"$example/libulvo-timer-renderer.so\"" \
    "the example plug-in from ULVO_PLUGIN_PATH"
expect "$scratch/sdk.out" "ulvo-probe: renderers " "the renderer combo"
grep "^ulvo-probe: renderers " "$scratch/sdk.out" | tail -n 1
expect_installed sdk "$prefix" "$libdir" "$example"
echo "PASS: the moved install prefix runs with the example renderer in its combo"
