#!/usr/bin/env bash
# Size of the GIF export of smooth animations in exact colours against gifsicle -O3 on the same
# frames. Two animations of 300 frames of 505 x 425 in smooth lines:
#   stickmen   the benchmark animation, five walking Stickmen
#   park       the sample animation (styled figures of the library) played five times over and
#              cut to 300 frames
# For each, kelto-cli exports the GIF with every optimisation on, and once more without the
# merge of unchanged pixels and the cropping (the same colours, every frame whole): gifsicle -O3
# optimises that one. How closely each shows the plain one's frames is measured through ffmpeg's
# decoder as a PSNR in dB ("inf": the same pixels; gifsicle's optimisation is lossless, ours may
# quantise a little differently, as unchanged pixels take a palette entry of their own). Target:
# ours at most 1.1 x gifsicle's size.
#
#   bench/export/compare_gifsicle_smooth.sh [BUILD_DIR]
# BUILD_DIR is a Release build configured with -DKELTO_BENCH=ON (default build/bench).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/bench}
. "$root/bench/export/bench_setup.sh"
build_bench_targets formats_compare kelto-cli kelto_figures
tool=$build/bench/export/formats_compare
cli=$build/src/cli/kelto-cli
frames=300

"$tool" project "$work/stickmen.klt" "$frames" --smooth
sample=$build/src/app/animations/park.klt
cp "$sample" "$work/park.klt"
for _ in 1 2 3 4; do
  "$cli" frames "$work/park.klt" "$work/park.klt" --concat "$sample" >/dev/null
done
count=$("$cli" info --json "$work/park.klt" | python3 -c 'import json, sys; print(len(json.load(sys.stdin)["frames"]))')
if [ "$count" -gt "$frames" ]; then
  "$cli" frames "$work/park.klt" "$work/park.klt" --delete "$((frames + 1))-$count" >/dev/null
fi

# The average PSNR of the frames two GIFs show, as ffmpeg's decoder composes them.
psnr() {
  ffmpeg -v info -i "$1" -i "$2" -lavfi "[0:v]format=rgb24[a];[1:v]format=rgb24[b];[a][b]psnr" -f null - 2>&1 |
    sed -n 's/.*PSNR.* average:\([^ ]*\).*/\1/p' | tail -1
}

printf "%-10s %7s %12s %12s %7s %9s %10s %11s %11s\n" animation frames "kelto bytes" "gifsicle -O3" ratio "kelto s" \
  "gifsicle s" "kelto dB" "gifsicle dB"
for name in stickmen park; do
  klt=$work/$name.klt
  read -r ours_s _ < <(timed "$cli" export "$klt" "$work/$name.gif" --delay 5 --colors exact)
  "$cli" export "$klt" "$work/$name-plain.gif" --delay 5 --colors exact --no-merge --no-crop >/dev/null
  read -r theirs_s _ < <(timed gifsicle -O3 "$work/$name-plain.gif" -o "$work/$name-gifsicle.gif")
  n=$(ffmpeg -v error -i "$work/$name-plain.gif" -f framemd5 - | grep -vc '^#')
  awk -v a="$name" -v n="$n" -v o="$(stat -c %s "$work/$name.gif")" -v g="$(stat -c %s "$work/$name-gifsicle.gif")" \
      -v os="$ours_s" -v gs="$theirs_s" -v od="$(psnr "$work/$name.gif" "$work/$name-plain.gif")" \
      -v gd="$(psnr "$work/$name-gifsicle.gif" "$work/$name-plain.gif")" \
    'BEGIN { printf "%-10s %7d %12d %12d %7.3f %9.2f %10.2f %11s %11s\n", a, n, o, g, o / g, os, gs, od, gd }'
done
echo "target: kelto's size at most 1.1 x gifsicle -O3's on the same frames"
