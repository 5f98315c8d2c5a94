#!/usr/bin/env bash
# Side by side: our MP4 export of 300 frames of 505 x 425 with five Stickmen each against the
# ffmpeg command-line tool encoding the same frames, rendered beforehand and fed as raw RGB
# through a pipe, with the same codec settings (libx264 at CRF 18, its default preset, yuv420p,
# the same colour tags, the index moved to the front, padded to 506 x 426, 20 frames a second).
# Our time includes drawing every frame; ffmpeg's is the encoder alone. Each side runs RUNS
# times, alternating; the script prints the best and the median of each and their ratios
# (target: ours at most 1.2 x ffmpeg's).
#
#   bench/export/compare_ffmpeg.sh [BUILD_DIR] [RUNS] [SCALE] [pixel|smooth]
# BUILD_DIR is a Release build configured with -DKELTO_BENCH=ON (default build/bench). SCALE
# (default 1) exports frames of the canvas size times SCALE, both sides fed the same frames:
# 2 makes 1010 x 850. The Stickmen are drawn by the pixel rules (default) or in smooth lines.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/bench}
runs=${2:-3}
scale=${3:-1}
look=${4:-pixel}
. "$root/bench/export/bench_setup.sh"
build_bench_targets formats_compare
tool=$build/bench/export/formats_compare
options=(--scale "$scale")
if [ "$look" = smooth ]; then options+=(--smooth); fi

frames=300
"$tool" raw "$frames" "${options[@]}" >"$work/frames.rgb"
# The video's size: the scaled canvas, rounded, padded to even sides.
read -r width height < <(awk -v s="$scale" 'function even(v) { v = int(v + 0.5); return v + v % 2 }
  BEGIN { print even(505 * s), even(425 * s) }')

# Each run is timed by /usr/bin/time: wall seconds and processor seconds (user + system, all
# threads). On a shared machine the processor time is the steadier measure of the work done.
ours=() theirs=() ours_cpu=() theirs_cpu=()
for ((i = 0; i < runs; i++)); do
  read -r wall cpu < <(timed "$tool" export "$work/ours.mp4" "$frames" "${options[@]}")
  ours+=("$wall") ours_cpu+=("$cpu")
  read -r wall cpu < <(timed sh -c "cat '$work/frames.rgb' | ffmpeg -v error -y -f rawvideo -pix_fmt rgb24 \
    -s ${width}x${height} -framerate 20 -i - -c:v libx264 -crf 18 -pix_fmt yuv420p -color_range tv -colorspace smpte170m \
    -color_primaries bt709 -color_trc iec61966-2-1 -movflags +faststart '$work/ffmpeg.mp4'")
  theirs+=("$wall") theirs_cpu+=("$cpu")
done

report_against_ffmpeg "505 x 425 at scale $scale ($width x $height, $look)"
