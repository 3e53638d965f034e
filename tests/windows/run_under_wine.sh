#!/usr/bin/env bash
# Runs the Windows build's tests under wine64: the core tests, the system
# layer and kestrix-cli.exe tests, and the comparison of kestrix-cli.exe's
# JSON reports with the native kestrix-cli's on the test fixtures.
# Wine gets a private prefix inside the build folder, no display, and no
# Mono or Gecko add-ons (there is no network to fetch them from).
#   tests/windows/run_under_wine.sh WINDOWS_BUILD_DIR NATIVE_KESTRIX_CLI
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "$1" && pwd)"
native_cli="$2"

wine="$(command -v wine64 || true)"
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
wineserver="$(command -v wineserver || true)"
[ -n "$wineserver" ] || wineserver=/usr/lib/wine/wineserver64

export WINEPREFIX="$build/wineprefix"
export WINEDLLOVERRIDES="mscoree=;mshtml="
export WINEDEBUG=-all
export TZ="${TZ:-Europe/Berlin}"
unset DISPLAY WAYLAND_DISPLAY

# One server for all the runs below (each program then starts in well under
# a second); it is ended with the script. The first start makes the prefix
# and starts Wine's background services, which keep the output streams they
# inherit open: they get none, so whoever reads this script's output sees it
# end with the script.
mkdir -p "$WINEPREFIX"
"$wineserver" -p </dev/null >/dev/null 2>&1
trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT
"$wine" "$build/kestrix-cli.exe" --version </dev/null >/dev/null 2>&1

status=0
"$wine" "$build/core_tests.exe" --gtest_brief=1 || status=1
"$wine" "$build/windows_tests.exe" || status=1

# The fixtures that the native tests use, plus the committed sample files.
folders=()
for d in tests/fixtures fuzz/corpus/pe data/images data/sound docs; do
  [ -d "$root/$d" ] && folders+=("$root/$d")
done
python3 "$root/tests/windows/compare_reports.py" --native "$native_cli" --windows "$build/kestrix-cli.exe" \
  --wine "$wine" "${folders[@]}" || status=1
exit $status
