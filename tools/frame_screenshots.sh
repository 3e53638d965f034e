#!/usr/bin/env bash
# Takes the screenshots of the main window in its two frame styles under a
# virtual X display (xvfb), where the window's shape really applies:
#   docs/main-skinned.png, docs/main-windows-border.png
# Xvfb runs no window manager, so the Windows-styled look shows no system
# title bar there.
# Usage: tools/frame_screenshots.sh [build folder]   (needs xvfb-run, imagemagick)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

shoot() {  # $1 = WindowsStyledBorder value, $2 = output
  mkdir -p "$work/cfg/Quorvane"
  printf '[General]\nInfoPage=1\nWindowsStyledBorder=%s\n' "$1" > "$work/cfg/Quorvane/Kestrix.conf"
  XDG_CONFIG_HOME="$work/cfg" XDG_DATA_HOME="$work/data" \
    xvfb-run -a -s "-screen 0 800x520x24" bash -c '
      "$0" "$1" & pid=$!
      for i in $(seq 1 100); do
        id=$(xwininfo -root -tree 2>/dev/null | awk "/\"Kestrix by Varno\"/ && / (711x437|700x424)\+/ {print \$1; exit}")
        [ -n "$id" ] && break; sleep 0.1
      done
      sleep 1   # let the first paint finish
      geo=$(xwininfo -id "$id" | awk "/Absolute upper-left X/ {x=\$4} /Absolute upper-left Y/ {y=\$4} /Width/ {w=\$2} /Height/ {h=\$2} END {print w \"x\" h \"+\" x \"+\" y}")
      import -window root -crop "$geo" +repage "$2"
      kill $pid' "$build/kestrix" "$root/data/images/frame/TL.png" "$2"
}
shoot 0 "$root/docs/main-skinned.png"
shoot 1 "$root/docs/main-windows-border.png"
echo "written: docs/main-skinned.png docs/main-windows-border.png"
