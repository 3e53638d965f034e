#!/usr/bin/env bash
# Files per second over a list of paths: kestrix-cli -j 1 and -j 2, and
# examples/dask_scan.py on a local cluster of 1 and 2 worker processes
# (each with the header and content analysis, as --analyze).
#   bench/python_dask_throughput.sh BUILD_DIR LIST
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"
list="$2"
n="$(wc -l < "$list")"
xargs -a "$list" -d '\n' cat > /dev/null 2>&1 || true  # into the page cache
rate() { python3 -c "import sys; print(f'{$n / (float(sys.argv[2]) - float(sys.argv[1])):.0f}')" "$1" "$2"; }
for j in 1 2; do
  start=$(date +%s.%N)
  "$build/kestrix-cli" --json --analyze -j $j --files-from "$list" > /dev/null || true
  end=$(date +%s.%N)
  echo "kestrix-cli -j $j: $(rate "$start" "$end") files/s"
done
for w in 1 2; do
  start=$(date +%s.%N)
  # The script's own figure leaves out starting the cluster.
  own="$(PYTHONPATH="$build/python" /usr/bin/python3 "$root/examples/dask_scan.py" "$list" --scheduler local \
    --workers $w -o /dev/null 2>&1 >/dev/null | tail -n 1)" || true
  end=$(date +%s.%N)
  echo "dask_scan.py, $w worker(s): $own; with the cluster's start: $(rate "$start" "$end") files/s"
done
