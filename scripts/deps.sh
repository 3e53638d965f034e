#!/usr/bin/env bash
# Installs the Debian packages that building and testing Kestrix need
# (only those that are missing, so a second run is quick).
#   scripts/deps.sh [--windows]
# --windows adds the mingw-w64 cross compiler and wine64 (about 700 MB), for
# the Windows build and its tests under Wine (tests/windows.cmake).
set -euo pipefail
PACKAGES=(g++ clang cmake ninja-build pkg-config python3 file
  libgtest-dev libbenchmark-dev nlohmann-json3-dev libclang-rt-14-dev
  qt6-base-dev qt6-multimedia-dev
  xvfb xauth imagemagick fonts-dejavu-core fonts-liberation xdg-utils libglib2.0-bin
  python3-yaml libssl-dev python3-pefile
  zlib1g-dev liblzma-dev libbz2-dev libzstd-dev
  pybind11-dev python3-dev python3-pytest python3-dask python3-distributed
  zsh fish appstream desktop-file-utils dpkg-dev debhelper dh-python fakeroot lintian zip unzip)
if [ "${1:-}" = "--windows" ]; then
  PACKAGES+=(g++-mingw-w64-x86-64 wine64 libz-mingw-w64-dev)
fi
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get -o DPkg::Lock::Timeout=900 update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
