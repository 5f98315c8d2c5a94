#!/usr/bin/env bash
# Peak memory of exporting 10,000 frames of 505 x 425 (five walking Stickmen each) to each of
# the newer formats, in-process with default options; target at most 200 MB each. The peak is
# the whole process's (the project, Qt and the encoder included).
#
#   bench/export/memory_formats.sh [BUILD_DIR] [FRAMES] [FORMATS...]
# defaults: build/bench, 10000, mp4 webm png webp
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/bench}
frames=${2:-10000}
shift $(($# < 2 ? $# : 2))
formats=("${@:-mp4 webm png webp}")
. "$root/bench/export/bench_setup.sh"
build_bench_targets formats_compare
tool=$build/bench/export/formats_compare

for format in ${formats[*]}; do
  read -r seconds peak < <("$tool" export "$work/out.$format" "$frames")
  awk -v f="$format" -v fr="$frames" -v s="$seconds" -v p="$peak" -v size="$(stat -c %s "$work/out.$format")" 'BEGIN {
    printf "%-5s %d frames  %.1f s  peak %.1f MB (target at most 200 MB)  file %.1f MB\n", f, fr, s, p / 1e6, size / 1e6
  }'
  rm -f "$work/out.$format"
done
