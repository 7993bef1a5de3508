#!/usr/bin/env bash
# The program and the plug-in SDK as installed: cmake --install into a scratch
# prefix, which is then moved (a moved prefix must find its own libraries and
# plug-ins); the example renderer plug-in built out of tree against the moved
# prefix only; the installed program run with the example on ULVO_PLUGIN_PATH
# until its renderer combo lists the example's renderer beside the bundled
# one.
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

example="$scratch/example"
configure=(-S "$source/examples/timer-renderer" -B "$example" -G Ninja
           -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_PREFIX_PATH="$prefix")
[ -n "$launcher" ] && configure+=(-DCMAKE_CXX_COMPILER_LAUNCHER="$launcher")
cmake "${configure[@]}" > "$scratch/example-configure.log" 2>&1 \
    || { cat "$scratch/example-configure.log" >&2; fail "the example does not configure"; }
expect "$example/CMakeCache.txt" "Ulvo_DIR:PATH=$prefix/$libdir/cmake/Ulvo" \
    "the example found the installed CMake package"
cmake --build "$example" > "$scratch/example-build.log" 2>&1 \
    || { cat "$scratch/example-build.log" >&2; fail "the example does not build"; }
# Against the installed headers and libraries only, nothing of the build tree.
for tree in "$source/framework" "$source/platform" "$build/lib"; do
    if grep -qF "$tree" "$example/build.ninja"; then
        fail "the example's build uses $tree"
    fi
done

run_installed sdk "$prefix/bin/ulvo-test-gui" UlvoGstRenderer,UlvoTimerRenderer \
    ULVO_PLUGIN_PATH="$example"
expect "$scratch/sdk.log" "loaded plug-in \"$example/libulvo-timer-renderer.so\"" \
    "the example plug-in from ULVO_PLUGIN_PATH"
expect "$scratch/sdk.out" "ulvo-probe: renderers " "the renderer combo"
grep "^ulvo-probe: renderers " "$scratch/sdk.out" | tail -n 1
expect_installed sdk "$prefix" "$libdir" "$example"
echo "PASS: the moved install prefix runs with the example renderer in its combo"
