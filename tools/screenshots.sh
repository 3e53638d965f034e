#!/usr/bin/env bash
# Renders the pictures in docs/ from the current build (no display needed).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
shot="$root/build/tools/screenshot/kestrix-shot"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cmake --build "$root/build" --target kestrix-shot make-sample-pe >/dev/null
"$root/build/tools/screenshot/make-sample-pe" "$tmp/sample.exe"
"$root/build/tools/screenshot/make-sample-pe" --pe32plus "$tmp/sample64.exe"
printf 'Kestrix tells you what a file is.\n' > "$tmp/notes.txt"
export QT_QPA_PLATFORM=offscreen
"$shot" --page 0 "$root/docs/main-extension.png" "$tmp/sample.exe"
"$shot" --page 1 "$root/docs/main-content.png" "$tmp/notes.txt"
"$shot" --page 2 "$root/docs/main-pe.png" "$tmp/sample.exe"
"$shot" --page 2 "$root/docs/main-pe64.png" "$tmp/sample64.exe"
for w in imports exports sections; do "$shot" --window "$w" "$root/docs/$w.png" "$tmp/sample.exe"; done
echo "docs/ pictures renewed"
