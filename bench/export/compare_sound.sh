#!/usr/bin/env bash
# Side by side: our MP4 export of 300 frames (five Stickmen on 505 x 425, 20 frames a second)
# with a 3-minute stereo MP3 as a clip from the first frame, against the ffmpeg command-line
# tool muxing the same frames, rendered beforehand and fed as raw RGB through a pipe, with the
# same MP3: libx264 at CRF 18 as compare_ffmpeg.sh, and FFmpeg's AAC encoder at 192 kb/s,
# 48 kHz stereo, cut at the end of the frames. Ours is `kelto-cli export` of the project saved
# with the clip, as a person exports it: its time includes starting the process, opening the
# project, drawing every frame, decoding and mixing the sound. The clip's import (File › Load
# Sound's one decoding pass over the whole song for its length and waveform) happens once
# before, as in the editor, and is not counted; the ffmpeg tool decodes only the part it uses.
# Each side runs RUNS times, alternating; the script prints the best and median of each and
# their ratios (target: ours at most 1.2 x ffmpeg's).
#
#   bench/export/compare_sound.sh [BUILD_DIR] [RUNS]
# BUILD_DIR is a Release build configured with -DKELTO_BENCH=ON (default build/bench).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/bench}
runs=${2:-3}
. "$root/bench/export/bench_setup.sh"
build_bench_targets formats_compare kelto-cli
tool=$build/bench/export/formats_compare
cli=$build/src/cli/kelto-cli

frames=300
"$tool" raw "$frames" >"$work/frames.rgb"
# Three minutes of music-like sound: two tones beating with some noise, as stereo MP3.
ffmpeg -v error -f lavfi -i "aevalsrc=0.3*sin(2*PI*220*t)*sin(2*PI*0.5*t)+0.05*random(0)|0.3*sin(2*PI*330*t)+0.05*random(1):s=44100:d=180" \
  -c:a libmp3lame -b:a 192k "$work/song.mp3"
"$tool" project "$work/song.klt" "$frames"
"$cli" sound "$work/song.klt" "$work/song.klt" --add "$work/song.mp3" --at 1 >/dev/null
seconds=$(awk -v f="$frames" 'BEGIN { printf "%.3f", f / 20 }')

ours=() theirs=() ours_cpu=() theirs_cpu=()
for ((i = 0; i < runs; i++)); do
  read -r wall cpu < <(timed "$cli" export "$work/song.klt" "$work/ours.mp4")
  ours+=("$wall") ours_cpu+=("$cpu")
  read -r wall cpu < <(timed sh -c "cat '$work/frames.rgb' | ffmpeg -v error -y -f rawvideo -pix_fmt rgb24 \
    -s 506x426 -framerate 20 -i - -i '$work/song.mp3' -map 0:v -map 1:a -t $seconds -c:v libx264 -crf 18 \
    -pix_fmt yuv420p -color_range tv -colorspace smpte170m -color_primaries bt709 -color_trc iec61966-2-1 \
    -c:a aac -b:a 192k -ar 48000 -ac 2 -movflags +faststart '$work/ffmpeg.mp4'")
  theirs+=("$wall") theirs_cpu+=("$cpu")
done

report_against_ffmpeg "505 x 425 with a 3-minute stereo MP3"
