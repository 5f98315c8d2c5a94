#!/usr/bin/env bash
# Installs what is missing, builds Kelto in Release and starts the editor.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELTO_TESTS=OFF >/dev/null
cmake --build build/release --target kelto
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display found; to run Kelto anyway, use: xvfb-run ./build/release/src/app/kelto" >&2
  exit 1
fi
exec ./build/release/src/app/kelto "$@"
