#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the benchmarks and fuzzing need.
# Idempotent: when everything is present it installs nothing and never calls apt-get update.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libvulkan-dev
  zlib1g-dev libjpeg62-turbo-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth libxcb1-dev
  libgif-dev imagemagick
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev libwebp-dev libimagequant-dev
  qt6-multimedia-dev libqt6multimedia6
  ffmpeg python3-pil gifsicle
  desktop-file-utils appstream man-db xdotool x11-utils librsvg2-bin shared-mime-info
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
