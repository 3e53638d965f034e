#!/usr/bin/env bash
# Cross-builds kestrix-cli.exe, GenOEP.dll and the Windows test programs with
# mingw-w64 into ./build-windows (or the folder given as the first argument).
# The programs are linked statically: they need no DLL beside them.
# Installs the Debian packages it needs when they are missing.
#   scripts/build-windows.sh [BUILD_DIR] [TARGET...]
#   scripts/build-windows.sh --zip [BUILD_DIR]
# --zip builds kestrix-cli.exe and GenOEP.dll and packs them with the README
# and the licence (as Windows text files) into
# BUILD_DIR/kestrix-<version>-windows-x86_64.zip.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
zip=0
if [ "${1:-}" = "--zip" ]; then
  zip=1
  shift
fi
build="${1:-$root/build-windows}"
shift || true
if [ $zip = 1 ]; then
  set -- kestrix-cli GenOEP
fi

PACKAGES=(g++-mingw-w64-x86-64 cmake ninja-build libgtest-dev nlohmann-json3-dev libz-mingw-w64-dev)
[ $zip = 0 ] || PACKAGES+=(zip)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get -o DPkg::Lock::Timeout=900 update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64.cmake" \
  -DKESTRIX_BUILD_GUI=OFF -DKESTRIX_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$build" -j "$(nproc)" --target "$@"
else
  cmake --build "$build" -j "$(nproc)"
fi

if [ $zip = 1 ]; then
  version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
  name="kestrix-$version-windows-x86_64"
  stage="$(mktemp -d)"
  trap 'rm -rf "$stage"' EXIT
  mkdir "$stage/$name"
  cp "$build/kestrix-cli.exe" "$build/GenOEP.dll" "$stage/$name/"
  # Text files with Windows line ends, so every editor there shows them right.
  sed 's/\r*$/\r/' "$root/README.md" > "$stage/$name/README.txt"
  sed 's/\r*$/\r/' "$root/LICENSE" > "$stage/$name/LICENSE.txt"
  rm -f "$build/$name.zip"
  (cd "$stage" && zip -q -X -r "$build/$name.zip" "$name")
  echo "$build/$name.zip"
fi
