#!/usr/bin/env bash
# Makes the README's pictures (docs/editor.png, docs/figure-builder.png, docs/animation.gif) with
# the real editor on a virtual X display; scripts/screenshots.py drives it.
#
#   scripts/screenshots.sh                           builds in Release as run.sh does, writes docs/
#   scripts/screenshots.sh BUILD_DIR OUT_DIR [--frames N]   uses a built tree (the test does)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -eq 0 ]; then
  ./scripts/install-deps.sh
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELTO_TESTS=OFF >/dev/null
  cmake --build build/release --target kelto kelto-cli kelto_figures
  set -- build/release docs
fi
# Display numbers from 120 keep clear of the other tests that start Xvfb at the same time.
exec xvfb-run -a -n 120 -s "-screen 0 1024x768x24" /usr/bin/python3 scripts/screenshots.py "$@"
