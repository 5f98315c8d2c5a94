# Sourced by the export comparison scripts after they have set `build` (a Release tree with
# the benchmarks on) and `root` (the source tree):
#   build_bench_targets TARGET...   configures `build` when it is new, then builds the targets
#   work                            a scratch folder, removed when the script ends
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
