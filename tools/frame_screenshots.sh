#!/usr/bin/env bash
# Takes the screenshots of the main window in its two frame styles under a
# virtual X display (xvfb), where the window's shape really applies:
#   docs/main-skinned.png, docs/main-windows-border.png
# Plain Xvfb runs no window manager, so the Windows-styled look shows no
# system title bar there; with --wm the pictures are taken under openbox
# (when installed), title bar included, into docs/wm/.
# Usage: tools/frame_screenshots.sh [--wm] [build folder]   (needs xvfb-run, xwininfo, imagemagick)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
wm=0
if [ "${1:-}" = "--wm" ]; then wm=1; shift; fi
build="${1:-$root/build}"
out="$root/docs"
if [ "$wm" = 1 ]; then
  command -v openbox >/dev/null || { echo "openbox is not installed" >&2; exit 1; }
  out="$root/docs/wm"; mkdir -p "$out"
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

shoot() {  # $1 = WindowsStyledBorder value, $2 = output
  mkdir -p "$work/cfg/Quorvane"
  printf '[General]\nInfoPage=1\nWindowsStyledBorder=%s\n' "$1" > "$work/cfg/Quorvane/Kestrix.conf"
  XDG_CONFIG_HOME="$work/cfg" XDG_DATA_HOME="$work/data" \
    xvfb-run -a -s "-screen 0 800x520x24" bash -c '
      if [ "$3" = 1 ]; then openbox >/dev/null 2>&1 & sleep 1; fi
      "$0" "$1" & pid=$!
      for i in $(seq 1 100); do
        id=$(xwininfo -root -tree 2>/dev/null | awk "/\"Kestrix by Varno\"/ && / (711x437|695x401)\+/ {print \$1; exit}")
        [ -n "$id" ] && break; sleep 0.1
      done
      sleep 1   # let the first paint finish
      # The window with its system border, where a window manager draws one.
      frame=$id
      parent=$(xwininfo -children -id "$id" | awk "/Parent window id:/ {print \$4}")
      root=$(xwininfo -root | awk "/Window id:/ {print \$4}")
      if [ "$3" = 1 ] && [ "$parent" != "$root" ]; then frame=$parent; fi
      geo=$(xwininfo -id "$frame" | awk "/Absolute upper-left X/ {x=\$4} /Absolute upper-left Y/ {y=\$4} /Width/ {w=\$2} /Height/ {h=\$2} END {print w \"x\" h \"+\" x \"+\" y}")
      import -window root -crop "$geo" +repage "$2"
      kill $pid' "$build/kestrix" "$root/data/images/frame/TL.png" "$2" "$wm"
}
shoot 0 "$out/main-skinned.png"
shoot 1 "$out/main-windows-border.png"
echo "written: $out/main-skinned.png $out/main-windows-border.png"
