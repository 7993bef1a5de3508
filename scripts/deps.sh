#!/usr/bin/env bash
# Installs the Debian 12 packages a task needs, only those missing, through
# sudo when not root. Usage: deps.sh [run] [test] [bench] [fuzz]
#   run    building and running the program (the default)
#   test   what the test suites add: an X server, X11 headers, screenshots,
#          the sqlite3 shell as a second process on a store, a window manager,
#          the Debian packaging tools that build and check the package
#   bench  what the benchmarks add
#   fuzz   what the fuzz targets add: clang and its sanitizer runtimes
# Each set includes the run set.
set -euo pipefail

RUN_PACKAGES=(
    build-essential cmake ninja-build pkg-config git
    qtbase5-dev qtbase5-dev-tools libqt5sql5-sqlite
    libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-base-apps
    gstreamer1.0-tools gstreamer1.0-x gstreamer1.0-gl gstreamer1.0-libav gstreamer1.0-alsa
    libsqlite3-dev libtag1-dev libxcb1-dev
)
TEST_PACKAGES=(
    libx11-dev libxtst-dev xvfb xauth x11-utils imagemagick sqlite3 openbox
    dpkg-dev lintian desktop-file-utils man-db
)
BENCH_PACKAGES=(
    xvfb xauth sqlite3
)
FUZZ_PACKAGES=(
    clang-14 libclang-rt-14-dev
)

wanted=("${RUN_PACKAGES[@]}")
for set in "$@"; do
    case "$set" in
        run) ;;
        test) wanted+=("${TEST_PACKAGES[@]}") ;;
        bench) wanted+=("${BENCH_PACKAGES[@]}") ;;
        fuzz) wanted+=("${FUZZ_PACKAGES[@]}") ;;
        *) echo "deps.sh: unknown package set '$set' (run, test, bench, fuzz)" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        [[ " ${missing[*]} " == *" $p "* ]] || missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
