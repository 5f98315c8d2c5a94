#!/usr/bin/env bash
# Renders the application icon's PNG sizes from its SVG, for desktops that want bitmaps.
# Run it after changing data/icons/org.kelto.Kelto.svg and commit the PNGs it writes.
set -euo pipefail
cd "$(dirname "$0")/../data/icons"
command -v rsvg-convert >/dev/null || { echo "make-icons.sh: rsvg-convert is missing (librsvg2-bin)" >&2; exit 1; }
for size in 16 24 32 48 64 128 256; do
  mkdir -p "${size}x${size}"
  rsvg-convert --width "$size" --height "$size" --output "${size}x${size}/org.kelto.Kelto.png" org.kelto.Kelto.svg
done
