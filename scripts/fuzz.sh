#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one: scripts/fuzz.sh TARGET SECONDS
# The corpus grows in build/fuzz-corpus/TARGET, seeded from fuzz/seeds/TARGET when present.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 2 ]; then
  echo "usage: scripts/fuzz.sh TARGET SECONDS" >&2
  exit 2
fi
target=$1
seconds=$2
./scripts/install-deps.sh
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKELTO_FUZZ=ON -DKELTO_TESTS=OFF -DKELTO_GUI=OFF >/dev/null
cmake --build build/fuzz --target "$target"
corpus=build/fuzz-corpus/$target
mkdir -p "$corpus"
seeds=()
[ -d "fuzz/seeds/$target" ] && seeds=("fuzz/seeds/$target")
exe=$(find build/fuzz/fuzz -type f -name "$target" -perm -u+x | head -n 1)
export QT_QPA_PLATFORM=offscreen
"$exe" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=20 "$corpus" "${seeds[@]}"
