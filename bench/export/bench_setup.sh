# Sourced by the export comparison scripts after they have set `build` (a Release tree with
# the benchmarks on) and `root` (the source tree):
#   build_bench_targets TARGET...   configures `build` when it is new, then builds the targets
#   work                            a scratch folder, removed when the script ends
#   timed COMMAND...                prints the command's wall and processor time in seconds
#   report_against_ffmpeg WHAT      the timing table of a side-by-side run against the ffmpeg tool
# It also runs Qt without a display.

build_bench_targets() {
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELTO_BENCH=ON -DKELTO_TESTS=OFF >/dev/null
  fi
  cmake --build "$build" --target "$@" >/dev/null
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# Wall time and processor time (user + system) of a command, in seconds. The wall time on a shared
# machine depends on what else runs (and on how many threads each side uses); the processor time
# is the steadier measure of the work done.
timed() { /usr/bin/time -f "%e %U %S" -o "$work/time" "$@" >/dev/null; awk '{ printf "%s %.2f\n", $1, $2 + $3 }' "$work/time"; }

# The best and the median of a list of numbers.
best_and_median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { printf "%s %s\n", v[1], v[int((NR + 1) / 2)] }'; }

# The table of a run of Kelto's export against the ffmpeg tool: the arrays `ours`, `theirs`,
# `ours_cpu` and `theirs_cpu` hold the times of each run, `frames` and `runs` their number, and
# $work/ours.mp4 and $work/ffmpeg.mp4 are the two outputs. WHAT describes the frames.
report_against_ffmpeg() {
  local ours_best ours_median ffmpeg_best ffmpeg_median ours_cpu_best ours_cpu_median ffmpeg_cpu_best ffmpeg_cpu_median
  read -r ours_best ours_median < <(best_and_median "${ours[@]}")
  read -r ffmpeg_best ffmpeg_median < <(best_and_median "${theirs[@]}")
  read -r ours_cpu_best ours_cpu_median < <(best_and_median "${ours_cpu[@]}")
  read -r ffmpeg_cpu_best ffmpeg_cpu_median < <(best_and_median "${theirs_cpu[@]}")
  awk -v what="$1" -v fr="$frames" -v ob="$ours_best" -v om="$ours_median" -v fb="$ffmpeg_best" -v fm="$ffmpeg_median" \
      -v ocb="$ours_cpu_best" -v ocm="$ours_cpu_median" -v fcb="$ffmpeg_cpu_best" -v fcm="$ffmpeg_cpu_median" \
      -v osize="$(stat -c %s "$work/ours.mp4")" -v fsize="$(stat -c %s "$work/ffmpeg.mp4")" -v runs="$runs" 'BEGIN {
    printf "frames                 %d of %s, %d runs each\n", fr, what, runs
    printf "kelto export           wall best %.2f s median %.2f s   cpu best %.2f s median %.2f s   %d bytes\n", ob, om, ocb, ocm, osize
    printf "ffmpeg from a pipe     wall best %.2f s median %.2f s   cpu best %.2f s median %.2f s   %d bytes\n", fb, fm, fcb, fcm, fsize
    printf "wall time ratio        best %.2f  median %.2f (target at most 1.2)\n", ob / fb, om / fm
    printf "cpu time ratio         best %.2f  median %.2f\n", ocb / fcb, ocm / fcm
  }'
}
