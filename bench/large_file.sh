#!/usr/bin/env bash
# Whole-process cost of the largest file Kestrix reads: `kestrix-cli --json
# --analyze` on a 50 MiB text file (every byte is read by the text-or-binary
# test) and on a 50 MiB binary file, each also without --analyze.
# Usage: bench/large_file.sh [BUILD_DIR] [RUNS]
# Prints the best wall and CPU time over RUNS runs. Figures only: nothing here
# passes or fails on time.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-7}"
cli="$build/kestrix-cli"
[ -x "$cli" ] || { echo "kestrix-cli not found in $build (build it first)" >&2; exit 1; }

set_dir="$(mktemp -d)"
trap 'rm -rf "$set_dir"' EXIT
python3 - "$set_dir" <<'PY'
import os, random, sys
out = sys.argv[1]
size = 50 << 20
rnd = random.Random(7)
line = bytes(rnd.randrange(32, 127) for _ in range(4095)) + b"\n"
with open(os.path.join(out, "big.txt"), "wb") as f:
    f.write((line * (size // len(line) + 1))[:size])
with open(os.path.join(out, "big.bin"), "wb") as f:
    f.write(b"MZ" + os.urandom(size - 2))
PY

# Best wall and CPU time of "$@" over $runs runs.
best() { python3 "$root/bench/best_time.py" "$runs" "$set_dir" "$@"; }

printf '%-44s %8s %8s\n' "best of $runs runs" "wall s" "cpu s"
for f in big.txt big.bin; do
  read -r w c < <(best "$cli" --json "$set_dir/$f")
  printf '%-44s %8s %8s\n' "kestrix-cli --json $f" "$w" "$c"
  read -r w c < <(best "$cli" --json --analyze "$set_dir/$f")
  printf '%-44s %8s %8s\n' "kestrix-cli --json --analyze $f" "$w" "$c"
done
