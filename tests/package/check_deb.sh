#!/usr/bin/env bash
# Packs the build through debian/ (scripts/package-deb.sh --staged), unpacks
# both packages into a temporary root with dpkg-deb -x, and checks their
# file lists, their computed dependencies, and that the programs and the
# Python module run from there.
#   tests/package/check_deb.sh SOURCE_DIR BUILD_DIR FIXTURE
set -euo pipefail
src="$1" build="$2" fixture="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$src/scripts/package-deb.sh" --staged "$build" "$work/out"
version="$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)"
arch="$(dpkg --print-architecture)"
deb="$work/out/kestrix_${version}_${arch}.deb"
pydeb="$work/out/python3-kestrix_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no $(basename "$deb") among: $(ls "$work/out")"
[ -f "$pydeb" ] || fail "no $(basename "$pydeb")"

# The file lists: what each package must hold (more, such as the icons of
# every size and the documentation, may follow).
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' > "$work/files"
for f in /usr/lib/kestrix/kestrix /usr/lib/kestrix/libGenOEP.so /usr/bin/kestrix-cli \
         /usr/share/applications/kestrix.desktop /usr/share/icons/hicolor/48x48/apps/kestrix.png \
         /usr/share/icons/hicolor/256x256/apps/kestrix.png \
         /usr/share/metainfo/com.quorvane.Kestrix.metainfo.xml \
         /usr/share/man/man1/kestrix.1.gz /usr/share/man/man1/kestrix-cli.1.gz \
         /usr/share/kio/servicemenus/kestrix.desktop /usr/share/file-manager/actions/kestrix.desktop \
         /usr/share/nemo/actions/kestrix.nemo_action \
         /usr/share/bash-completion/completions/kestrix-cli /usr/share/zsh/vendor-completions/_kestrix-cli \
         /usr/share/fish/vendor_completions.d/kestrix-cli.fish \
         /usr/share/doc/kestrix/copyright /usr/share/doc/kestrix/changelog.gz; do
  grep -qxF "$f" "$work/files" || fail "kestrix lacks $f"
done
dpkg-deb -c "$deb" | grep -q ' \./usr/bin/kestrix -> \.\./lib/kestrix/kestrix$' || fail "/usr/bin/kestrix is not a link to /usr/lib/kestrix/kestrix"
if grep -E '^/usr/lib/python3|\.so$' "$work/files" | grep -v '^/usr/lib/kestrix/libGenOEP.so$'; then
  fail "kestrix holds the Python module or another library"
fi
dpkg-deb -c "$pydeb" | awk '{print $6}' | grep -qE '^\./usr/lib/python3/dist-packages/kestrix\.cpython-[0-9]+-.*\.so$' ||
  fail "python3-kestrix lacks the module"

# Dependencies come from the libraries the programs link (shlibs).
depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libc6 libqt6widgets6 libstdc++6; do
  [[ "$depends" == *"$lib"* ]] || fail "kestrix's Depends lacks $lib: $depends"
done
pydepends="$(dpkg-deb -f "$pydeb" Depends)"
[[ "$pydepends" == *"python3 ("* ]] || fail "python3-kestrix's Depends names no python3 version: $pydepends"

# Unpacked into a root of its own, the programs run from there.
root="$work/root"
dpkg-deb -x "$deb" "$root"
dpkg-deb -x "$pydeb" "$root"
out="$("$root/usr/bin/kestrix-cli" --version)"
[ "$out" = "kestrix-cli $version" ] || fail "kestrix-cli --version says '$out'"
"$root/usr/bin/kestrix-cli" --json --analyze "$fixture" > "$work/record.json"
"$build/kestrix-cli" --json --analyze "$fixture" > "$work/expected.json"
cmp -s "$work/record.json" "$work/expected.json" || fail "the packed kestrix-cli's record differs from the build's"
grep -q '"best":[0-9]' "$work/record.json" || fail "the analysis found no file type: $(cat "$work/record.json")"
# The module from the package's dist-packages gives the same record.
PYTHONPATH="$root/usr/lib/python3/dist-packages" /usr/bin/python3 - "$fixture" "$work/expected.json" "$root" <<'PY'
import json, sys
import kestrix
assert kestrix.__file__.startswith(sys.argv[3] + "/"), kestrix.__file__
want = json.loads(open(sys.argv[2]).read())
got = kestrix.analyze(sys.argv[1])
assert got == want, (got, want)
PY
# The window program finds its libraries (ldd names none missing).
if ldd "$root/usr/lib/kestrix/kestrix" | grep -q "not found"; then fail "kestrix misses a library"; fi
echo "ok: $(wc -l < "$work/files") files in kestrix, Depends: $depends"
