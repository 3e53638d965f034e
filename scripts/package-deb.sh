#!/usr/bin/env bash
# Builds the Debian packages kestrix_<version>_<arch>.deb and
# python3-kestrix_<version>_<arch>.deb with debian/ and dpkg-buildpackage.
#   scripts/package-deb.sh [OUTDIR]
#       a full build from the checked-in sources (in a temporary copy of the
#       tree, so the work tree stays clean), then lintian; packages in OUTDIR
#       (default ./dist)
#   scripts/package-deb.sh --staged BUILD_DIR OUTDIR
#       packs what `cmake --install BUILD_DIR` puts in place, through the
#       same debian/ folder, without building again (the tests use this)
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
version="$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)"

if [ "${1:-}" = "--staged" ]; then
  build="$(cd "$2" && pwd)"
  mkdir -p "$3"
  out="$(cd "$3" && pwd)"
  mkdir -p "$work/kestrix-$version"
  cp -a "$src/debian" "$src/README.md" "$src/LICENSE" "$work/kestrix-$version/"
  DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >/dev/null
  # The Python module's name carries the interpreter's tag; the package's
  # folder is Debian's dist-packages whatever the build was told.
  (cd "$work/kestrix-$version" && KX_STAGED="$work/stage" DEB_RULES_REQUIRES_ROOT=no DEB_BUILD_OPTIONS=nocheck debian/rules binary >"$work/log" 2>&1) ||
    { cat "$work/log" >&2; exit 1; }
  mv "$work"/*.deb "$out/"
  exit 0
fi

out="${1:-$src/dist}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
tree="$work/kestrix-$version"
mkdir -p "$tree"
# The tracked files (committed or not), without build folders.
(cd "$src" && git ls-files -z --cached --others --exclude-standard | grep -zv '^dist/' | tar --null -T - -cf -) |
  tar -xf - -C "$tree"
(cd "$tree" && dpkg-buildpackage -b -us -uc)
mv "$work"/*.deb "$work"/*.buildinfo "$work"/*.changes "$out/" 2>/dev/null || true
ls -l "$out"
if command -v lintian >/dev/null; then
  lintian --info --display-info "$out"/*_"$version"_*.changes || true
fi
