#!/usr/bin/env bash
# Renders the program's icon from tarvel.svg into the PNG sizes that the
# window and the desktop entry use. Run it after editing the SVG.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for size in 16 32 48 128; do
  convert -background none -density 384 "$here/tarvel.svg" -resize "${size}x${size}" \
    "PNG32:$here/tarvel-$size.png"
done
