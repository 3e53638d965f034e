#!/usr/bin/env bash
# Makes the Windows zip (scripts/build-windows.sh --zip) from the Windows
# build, checks what it holds, unpacks it and runs kestrix-cli.exe from it
# under wine64 (in the Windows tests' Wine prefix).
#   tests/windows/check_zip.sh WINDOWS_BUILD_DIR FIXTURE
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "$1" && pwd)"
fixture="$2"
fail() { echo "FAIL: $*" >&2; exit 1; }

zip="$("$root/scripts/build-windows.sh" --zip "$build" | tail -n 1)"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
name="kestrix-$version-windows-x86_64"
[ "$(basename "$zip")" = "$name.zip" ] || fail "the zip is called $(basename "$zip")"

listing="$(unzip -Z1 "$zip" | sort)"
expected="$(printf '%s\n' "$name/" "$name/GenOEP.dll" "$name/LICENSE.txt" "$name/README.txt" "$name/kestrix-cli.exe" | sort)"
[ "$listing" = "$expected" ] || fail "the zip holds:"$'\n'"$listing"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work"
dir="$work/$name"
# The text files are the README and the licence with Windows line ends.
head -n 1 "$dir/README.txt" | grep -q $'^# Kestrix\r$' || fail "README.txt does not start with the README's title line"
grep -q $'GNU GENERAL PUBLIC LICENSE\r$' "$dir/LICENSE.txt" || fail "LICENSE.txt is not the licence"
[ "$(grep -c $'\r$' "$dir/README.txt")" = "$(wc -l < "$dir/README.txt")" ] || fail "README.txt has lines without CR"

wine="$(command -v wine64 || true)"
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
export WINEPREFIX="$build/wineprefix" WINEDLLOVERRIDES="mscoree=;mshtml=" WINEDEBUG=-all
export TZ="${TZ:-Europe/Berlin}"
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"
out="$("$wine" "$dir/kestrix-cli.exe" --version </dev/null 2>/dev/null | tr -d '\r')"
[ "$out" = "kestrix-cli $version" ] || fail "kestrix-cli.exe --version says '$out'"
record="$("$wine" "$dir/kestrix-cli.exe" --json --analyze "Z:${fixture//\//\\}" </dev/null 2>/dev/null | tr -d '\r')"
python3 - "$record" <<'PY' || fail "the record of the unpacked kestrix-cli.exe: $record"
import json, sys
r = json.loads(sys.argv[1])
assert r["pe"]["format"] in ("PE32", "PE32+"), r
assert r["analysis"]["best"] is not None, r
PY
echo "ok: $zip ($(stat -c %s "$zip") bytes)"
