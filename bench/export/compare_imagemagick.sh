#!/usr/bin/env bash
# Side by side, each as a whole process on the same animation (300 frames of 505 x 425 with
# five Stickmen each, delay 5):
#   kelto         kelto-cli export of the project file, all optimisations on
#   imagemagick   convert -layers Optimize on the same frames written as BMP files
#   gifsicle -O3  on the same frames as an unoptimised GIF (kelto-cli export --no-merge --no-crop)
# and the same for exact colours (--colors exact), where the targets are a file at most 1.05 x
# the size gifsicle -O3 makes of the same frames, and an export at least 3 x faster.
# All run in turn, ROUNDS times (default 3); the script prints the minimum and the median
# wall-clock time of each, the file sizes, and each peer's time and size against kelto's
# export in the same colours.
#
#   bench/export/compare_imagemagick.sh [BUILD_DIR]
# BUILD_DIR is a Release build configured with -DKELTO_BENCH=ON (default build/bench); the
# script builds kelto-cli and export_compare in it.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/bench}
rounds=${ROUNDS:-3}
. "$root/bench/export/bench_setup.sh"
build_bench_targets export_compare kelto-cli
tool=$build/bench/export/export_compare
cli=$build/src/cli/kelto-cli

# ImageMagick's own convert (not a wrapper in front of it), when it is there.
convert=convert
if [ -x /usr/bin/convert ]; then convert=/usr/bin/convert; fi

"$tool" project "$work/bench.klt" 300 5
"$cli" export "$work/bench.klt" "$work/frame.bmp" --no-repeats
"$cli" export "$work/bench.klt" "$work/plain.gif" --delay 5 --no-merge --no-crop
"$cli" export "$work/bench.klt" "$work/plain-exact.gif" --delay 5 --no-merge --no-crop --colors exact

run_kelto() { "$cli" export "$work/bench.klt" "$work/kelto.gif" --delay 5; }
run_imagemagick() { "$convert" -delay 5 "$work"/frame*.bmp -layers Optimize "$work/imagemagick.gif"; }
run_gifsicle() { gifsicle -O3 "$work/plain.gif" -o "$work/gifsicle.gif"; }
run_kelto-exact() { "$cli" export "$work/bench.klt" "$work/kelto-exact.gif" --delay 5 --colors exact; }
run_gifsicle-exact() { gifsicle -O3 "$work/plain-exact.gif" -o "$work/gifsicle-exact.gif"; }

# PEERS="kelto gifsicle ..." runs a subset (ImageMagick takes minutes on a busy machine).
read -r -a peers <<< "${PEERS:-kelto imagemagick gifsicle kelto-exact gifsicle-exact}"
for ((r = 0; r < rounds; r++)); do
  for peer in "${peers[@]}"; do
    start=$(date +%s%N)
    "run_$peer"
    end=$(date +%s%N)
    echo "$(( (end - start) / 1000 ))" >> "$work/$peer.times"
  done
done

stats() {  # min and median of a list of microseconds, in seconds
  sort -n "$1" | awk '{ t[NR] = $1 } END { m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2; printf "%.3f %.3f\n", t[1] / 1e6, m / 1e6 }'
}
echo "300 frames of 505 x 425, $rounds rounds, wall-clock seconds of whole processes"
printf "%-15s %8s %8s %11s %12s %12s\n" "" min median bytes "time / ours" "size / ours"
for peer in "${peers[@]}"; do
  ours=kelto
  case $peer in *exact) ours=kelto-exact ;; esac
  read -r kmin kmed < <(stats "$work/$ours.times")
  read -r min med < <(stats "$work/$peer.times")
  awk -v p="$peer" -v a="$min" -v b="$med" -v k="$kmed" -v s="$(stat -c %s "$work/$peer.gif")" \
    -v o="$(stat -c %s "$work/$ours.gif")" \
    'BEGIN { printf "%-15s %8.3f %8.3f %11d %12.2f %12.3f\n", p, a, b, s, b / k, s / o }'
done
