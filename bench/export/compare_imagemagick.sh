#!/usr/bin/env bash
# Side by side: our GIF export of 300 frames of 505 x 425 with five Stickmen each (delay 5,
# all optimisations on) against ImageMagick building an optimised animated GIF from the same
# frames written as BMP files. Prints frames per second, the speed ratio and the peak memory
# of our export against its target of 1.5 x frames x width x height bytes.
#
#   bench/export/compare_imagemagick.sh [BUILD_DIR]
# BUILD_DIR is a Release build configured with -DKELTO_BENCH=ON (default build/bench); the
# script builds export_compare in it.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/bench}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELTO_BENCH=ON -DKELTO_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target export_compare >/dev/null
tool=$build/bench/export/export_compare

# ImageMagick's own convert (not a wrapper in front of it), when it is there.
convert=convert
if [ -x /usr/bin/convert ]; then convert=/usr/bin/convert; fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

frames=300 width=505 height=425
QT_QPA_PLATFORM=offscreen "$tool" bitmaps "$work/frames"
read -r ours_seconds ours_fps ours_peak < <(QT_QPA_PLATFORM=offscreen "$tool" gif "$work/ours.gif")

start=$(date +%s.%N)
"$convert" -delay 5 "$work"/frames*.bmp -layers Optimize "$work/magick.gif"
end=$(date +%s.%N)

awk -v fr="$frames" -v w="$width" -v h="$height" \
    -v os="$ours_seconds" -v peak="$ours_peak" -v start="$start" -v end="$end" \
    -v osize="$(stat -c %s "$work/ours.gif")" -v msize="$(stat -c %s "$work/magick.gif")" 'BEGIN {
  ms = end - start
  target = 1.5 * fr * w * h
  printf "frames                 %d of %d x %d\n", fr, w, h
  printf "kelto export           %.2f s  %.1f frames/s  %d bytes\n", os, fr / os, osize
  printf "imagemagick            %.2f s  %.1f frames/s  %d bytes\n", ms, fr / ms, msize
  printf "speed ratio            %.1f x (target at least 10 x)\n", ms / os
  printf "peak memory of export  %.1f MB (target at most %.1f MB)\n", peak / 1e6, target / 1e6
}'
