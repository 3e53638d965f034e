#!/usr/bin/env bash
# Draws the two pictures of the about window with ImageMagick and writes them
# to data/images/about/: the maker's logo (445 x 123) and the banner above it
# (450 x 52). Both are our own drawings; re-run after changing this script.
# Needs: imagemagick, fonts-dejavu-core.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/data/images/about"
mkdir -p "$out"
font_bold=DejaVu-Sans-Bold
font=DejaVu-Sans

# The logo. The banner covers its top 12 rows and the notice line its bottom
# rows from 110 down, so the drawing keeps to rows 14 to 108.
convert -size 445x123 xc:black \
  \( -size 445x123 radial-gradient:'#12301a'-black \) -compose over -composite \
  -stroke '#7CFC00' -strokewidth 3 -fill none \
  -draw "polyline 38,24 74,24 90,40 90,98 38,98 38,24" \
  -draw "polyline 74,24 74,40 90,40" \
  -strokewidth 2 -stroke '#3f8f20' \
  -draw "line 46,52 80,52" -draw "line 46,62 76,62" -draw "line 46,72 64,72" \
  -stroke '#ffffff' -strokewidth 4 \
  -draw "circle 84,80 84,64" \
  -draw "line 96,92 112,108" \
  -stroke none -fill '#d8ffd0' \
  -font "$font_bold" -pointsize 62 -annotate +136+86 'VARNO' \
  -fill '#7CFC00' -font "$font" -pointsize 15 -annotate +140+106 'software that knows your files' \
  -strip "$out/logo.png"

# The banner: a thin band of light between two lime rules; the LED screen
# lies over its top ten rows.
convert -size 450x52 xc:black \
  \( -size 42x450 gradient:'#000000'-'#1d4d12' -rotate 90 \) -geometry +0+10 -compose over -composite \
  \( -size 450x42 gradient:none-black \) -geometry +0+10 -compose over -composite \
  -stroke '#7CFC00' -strokewidth 1 -draw "line 0,12 449,12" -draw "line 0,49 449,49" \
  -stroke none -fill '#9acd32' -font "$font_bold" -pointsize 12 -gravity center \
  -annotate +0+6 'W H A T   I S   T H I S   F I L E ?' \
  -strip "$out/banner.png"

echo "wrote $out/logo.png and $out/banner.png"
