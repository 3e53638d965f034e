#!/usr/bin/env bash
# Start-up: one small file analysed by `kestrix-cli --json --analyze` against
# `file` on the same file, each started RUNS times, the two taking turns so
# that both meet the same load on a shared machine. With the window program's
# renderer built (kestrix-shot), it also times the window from the start of
# the process to its first filled page, rendered to a picture, offscreen.
# Usage: bench/startup_vs_file.sh [BUILD_DIR] [RUNS]
# Prints median and best wall and CPU (user + system) times per start and the
# ratios of the medians. Figures only: nothing here passes or fails on time.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-40}"
cli="$build/kestrix-cli"
shot="$build/tools/screenshot/kestrix-shot"
[ -x "$cli" ] || { echo "kestrix-cli not found in $build (build it first)" >&2; exit 1; }
command -v file >/dev/null || { echo "file(1) is not installed" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Small files of three common kinds: a text, a PNG image and a PE image.
python3 - "$work" "$root/bench" <<'PY'
import os, sys
out = sys.argv[1]
sys.path.insert(0, sys.argv[2])
import sample_files
with open(os.path.join(out, "notes.txt"), "wb") as f:
    f.write(b"Shopping list\nbread, milk, apples\ncall the plumber on Monday\n")
with open(os.path.join(out, "dot.png"), "wb") as f:
    f.write(sample_files.png([[(x * y) & 255 for x in range(24)] for y in range(8)]))
with open(os.path.join(out, "tool.exe"), "wb") as f:
    f.write(sample_files.pe())
PY

# Runs each command of a group once per round, RUNS rounds (after one round
# to warm the caches), and prints per command: median and best wall and CPU
# milliseconds. CPU time is the steadier figure on a shared machine.
measure() {
  python3 - "$runs" "$@" <<'PY'
import os, resource, statistics, subprocess, sys, time
runs, cmds = int(sys.argv[1]), [c.split("\x1f") for c in sys.argv[2:]]
walls = [[] for _ in cmds]; cpus = [[] for _ in cmds]
env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
for r in range(runs + 1):
    for i, cmd in enumerate(cmds):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        t0 = time.monotonic()
        rc = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env).returncode
        wall = time.monotonic() - t0
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        if rc != 0:
            sys.exit(f"{cmd[0]} failed with exit code {rc}")
        if r == 0:
            continue
        walls[i].append(wall * 1000)
        cpus[i].append((after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime) * 1000)
for i in range(len(cmds)):
    print(f"{statistics.median(walls[i]):.1f} {min(walls[i]):.1f} {statistics.median(cpus[i]):.1f} {min(cpus[i]):.1f}")
PY
}

us=$'\x1f'
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "$runs starts each, taking turns; times in ms per start"
printf '%-44s %8s %8s %8s %8s\n' "" "wall med" "wall min" "cpu med" "cpu min"
for f in notes.txt dot.png tool.exe; do
  path="$work/$f"
  cmds=("$cli$us--json$us--analyze$us$path" "file$us$path")
  have_shot=0
  if [ -x "$shot" ]; then
    cmds+=("$shot$us--settle${us}0$us$work/shot.png$us$path")
    have_shot=1
  fi
  mapfile -t rows < <(measure "${cmds[@]}")
  read -r kw kwm kc kcm <<<"${rows[0]}"
  read -r fw fwm fc fcm <<<"${rows[1]}"
  printf '%-44s %8s %8s %8s %8s\n' "kestrix-cli --json --analyze $f" "$kw" "$kwm" "$kc" "$kcm"
  printf '%-44s %8s %8s %8s %8s\n' "file $f" "$fw" "$fwm" "$fc" "$fcm"
  if [ "$have_shot" = 1 ]; then
    read -r sw swm sc scm <<<"${rows[2]}"
    printf '%-44s %8s %8s %8s %8s\n' "window, start to first filled page $f" "$sw" "$swm" "$sc" "$scm"
  fi
  echo "ratio kestrix-cli / file ($f): wall $(ratio "$kw" "$fw"), cpu $(ratio "$kc" "$fc")"
done
