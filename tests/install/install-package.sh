#!/usr/bin/env bash
# The Debian packages: built with CPack from the build tree, inspected
# (control fields, contents), checked with lintian (no errors; warnings are
# printed), unpacked into a scratch root, and the program started from there
# with no variable of the framework set: its window opens and both bundled
# plug-ins load from the unpacked tree.
# Usage: install-package.sh BUILD_DIR PROBE SOURCE_DIR LIBDIR VERSION
set -euo pipefail
build=$1 probe=$2 source=$3 libdir=$4 version=$5
scratch="$build/tests/install-package"
rm -rf "$scratch"
mkdir -p "$scratch"
. "$source/tests/install/installed-program.sh"

(cd "$build" && cpack -G DEB -B "$scratch/packages") > "$scratch/cpack.log" 2>&1 \
    || { cat "$scratch/cpack.log" >&2; fail "cpack did not make the packages"; }
arch=$(dpkg --print-architecture)
program_deb="$scratch/packages/ulvo-test-gui_${version}_$arch.deb"
dev_deb="$scratch/packages/ulvo-test-gui-dev_${version}_$arch.deb"
[ -f "$program_deb" ] && [ -f "$dev_deb" ] || { ls "$scratch/packages" >&2; fail "packages missing"; }

dpkg-deb -I "$program_deb" | tee "$scratch/program.info"
dpkg-deb -I "$dev_deb" > "$scratch/dev.info"
expect "$scratch/program.info" "Package: ulvo-test-gui" "the program package's name"
# The libraries' dependencies come from dpkg-shlibdeps.
for library in libc6 libqt5core5a libqt5widgets5 libgstreamer1.0-0 libsqlite3-0 libtag1v5; do
    expect "$scratch/program.info" "$library (>=" "a dependency dpkg-shlibdeps found"
done
expect "$scratch/dev.info" "Depends: ulvo-test-gui (= $version)" "the SDK needs its libraries"

dpkg-deb -c "$program_deb" > "$scratch/program.contents"
dpkg-deb -c "$dev_deb" > "$scratch/dev.contents"
for file in usr/bin/ulvo-test-gui usr/bin/ulvo-index "usr/$libdir/libqulvo.so.0" \
            "usr/$libdir/ulvo/plugins/libulvo-gst-renderer.so" \
            "usr/$libdir/ulvo/plugins/libulvo-tracker-source.so" \
            usr/share/applications/ulvo-test-gui.desktop \
            usr/share/icons/hicolor/scalable/apps/ulvo-test-gui.svg \
            usr/share/man/man1/ulvo-test-gui.1.gz usr/share/man/man1/ulvo-index.1.gz \
            usr/share/doc/ulvo-test-gui/copyright; do
    expect "$scratch/program.contents" "./$file" "the program package's contents"
done
for file in usr/include/ulvo/UlvoRegistry.h usr/include/ulvo/UlvoPluginInterface.h \
            "usr/$libdir/libqulvo.so ->" "usr/$libdir/cmake/Ulvo/UlvoConfig.cmake" \
            "usr/$libdir/pkgconfig/qulvo.pc" usr/share/doc/ulvo-test-gui-dev/copyright; do
    expect "$scratch/dev.contents" "./$file" "the SDK package's contents"
done
if grep -E "usr/include/|\.pc$|cmake/Ulvo" "$scratch/program.contents" >&2; then
    fail "development files in the program package"
fi

echo "== lintian"
lintian --fail-on error "$program_deb" "$dev_deb" 2>&1 | grep -v "running with root privileges" \
    || [ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian reports errors"

root="$scratch/root"
dpkg -x "$program_deb" "$root"
desktop-file-validate "$root/usr/share/applications/ulvo-test-gui.desktop"
for page in "$root"/usr/share/man/man1/*.1.gz; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
done
env -i "$root/usr/bin/ulvo-index" --version > "$scratch/index.version"
expect "$scratch/index.version" "ulvo-index $version" "the unpacked indexer's version"

run_installed package "$root/usr/bin/ulvo-test-gui" UlvoGstRenderer
expect_installed package "$root/usr" "$libdir"
echo "PASS: the unpacked package runs with both plug-ins"
