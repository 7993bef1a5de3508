#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the program and the tests need,
# only those missing. Through sudo when not root.
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build pkg-config git
    qtbase5-dev qtbase5-dev-tools libqt5sql5-sqlite
    libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-base-apps
    gstreamer1.0-tools gstreamer1.0-x gstreamer1.0-gl gstreamer1.0-libav gstreamer1.0-alsa
    libsqlite3-dev sqlite3 libtag1-dev libtotem-plparser-dev
    libx11-dev libxcb1-dev libxtst-dev xvfb xauth x11-utils imagemagick openbox
    clang-14 libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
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
