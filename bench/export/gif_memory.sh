#!/usr/bin/env bash
# Peak memory and time of the GIF export of a long animation: the streaming export (ExportGif)
# against the GIF built whole in memory first (BuildGif, the export as it was before it
# streamed), on FRAMES frames of 505 x 425 with FIGURES Stickmen each (default 10,000 x 10),
# delay 5, all optimisations on. Both write the same bytes; the script checks that too.
# Targets: the streaming export's process peaks at no more than 150 MB, and takes no more
# time per frame than the in-memory one.
#
#   bench/export/gif_memory.sh [BUILD_DIR [FRAMES [FIGURES]]]
# BUILD_DIR is a Release build configured with -DKELTO_BENCH=ON (default build/bench). The
# in-memory run needs about 0.23 MB per frame (2.4 GB for 10,000 frames).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/bench}
frames=${2:-10000}
figures=${3:-10}
. "$root/bench/export/bench_setup.sh"
build_bench_targets export_compare
tool=$build/bench/export/export_compare

printf "%-14s %9s %9s %11s %13s %13s\n" export seconds "ms/frame" "cpu s" "export MB" "process MB"
for mode in gif gif-in-memory; do
  /usr/bin/time -f "%U %S" -o "$work/cpu" "$tool" "$mode" "$work/$mode.gif" "$frames" "$figures" > "$work/out"
  read -r seconds fps exportPeak processPeak < "$work/out"
  read -r user system < "$work/cpu"
  awk -v m="$mode" -v s="$seconds" -v f="$frames" -v u="$user" -v y="$system" -v e="$exportPeak" -v p="$processPeak" \
    'BEGIN { printf "%-14s %9.2f %9.3f %11.2f %13.1f %13.1f\n", m, s, 1000 * s / f, u + y, e / 1e6, p / 1e6 }'
done
if cmp -s "$work/gif.gif" "$work/gif-in-memory.gif"; then echo "same bytes"; else echo "THE FILES DIFFER"; exit 1; fi
echo "target: process peak of the streaming export at most 150 MB, ms/frame no worse than in memory"
