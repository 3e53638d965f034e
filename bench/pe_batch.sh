#!/usr/bin/env bash
# Whole-process PE batch: `kestrix-cli --json -j 1` over the first COUNT PE
# images (by path) that the Windows programs of Debian packages put on this
# machine (wine, mingw-w64 runtimes, NSIS), in BUILD_DIR and, side by side,
# in an older BASE_BUILD_DIR. Every byte of a PE image is hashed and counted,
# so the figures grow with the batch's bytes, printed with it.
# Usage: bench/pe_batch.sh [BUILD_DIR] [BASE_BUILD_DIR] [COUNT] [RUNS]
#   PE_DIRS (folders searched, space-separated) overrides the default folders.
# Prints best wall and CPU times over RUNS runs and the ratio. Figures only:
# nothing here passes or fails on time.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
base="${2:-}"
count="${3:-300}"
runs="${4:-5}"
dirs="${PE_DIRS:-/usr/lib/x86_64-linux-gnu/wine /usr/lib/gcc/x86_64-w64-mingw32 /usr/x86_64-w64-mingw32 /usr/share/nsis}"
[ -x "$build/kestrix-cli" ] || { echo "kestrix-cli not found in $build (build it first)" >&2; exit 1; }
[ -z "$base" ] || [ -x "$base/kestrix-cli" ] || { echo "kestrix-cli not found in $base" >&2; exit 1; }

list="$(mktemp)"
trap 'rm -f "$list"' EXIT
# shellcheck disable=SC2086
python3 - "$count" $dirs > "$list" <<'PY'
import os, struct, sys
count, found = int(sys.argv[1]), []
for top in sys.argv[2:]:
    for folder, _, names in os.walk(top):
        for n in names:
            p = os.path.join(folder, n)
            if os.path.islink(p) or not os.path.isfile(p):
                continue
            try:
                with open(p, "rb") as f:
                    head = f.read(64)
                    if len(head) < 64 or head[:2] != b"MZ":
                        continue
                    f.seek(struct.unpack_from("<I", head, 60)[0])
                    if f.read(4) == b"PE\0\0":
                        found.append(p)
            except OSError:
                pass
for p in sorted(found)[:count]:
    print(p)
PY
files=$(wc -l < "$list")
[ "$files" -gt 0 ] || { echo "no PE images found in: $dirs" >&2; exit 1; }
bytes=$(tr '\n' '\0' < "$list" | du -cb --files0-from=- | tail -1 | cut -f1)
echo "PE images: $files, $(awk -v b="$bytes" 'BEGIN { printf "%.1f MB", b / 1e6 }')"

best() { python3 "$root/bench/best_time.py" "$runs" "$(dirname "$list")" "$@"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
read -r new_w new_c < <(best "$build/kestrix-cli" --json -j 1 --files-from "$list")
printf '%-44s %8s %8s\n' "best of $runs runs" "wall s" "cpu s"
printf '%-44s %8s %8s\n' "$build" "$new_w" "$new_c"
if [ -n "$base" ]; then
    read -r old_w old_c < <(best "$base/kestrix-cli" --json -j 1 --files-from "$list")
    printf '%-44s %8s %8s\n' "$base" "$old_w" "$old_c"
    echo "ratio: wall $(ratio "$new_w" "$old_w"), cpu $(ratio "$new_c" "$old_c")"
fi
