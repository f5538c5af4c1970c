#!/usr/bin/env bash
# Starts the gallery under a virtual X display and saves a picture of its window.
#
#   tools/gallery/screenshot.sh [OUTPUT.png]      (default: build/gallery.png)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${KVCL_BUILD_DIR:-$root/build}
output=${1:-$build/gallery.png}
"$root/scripts/setup.sh"
cmake --build "$build" --target gallery -j "$(nproc)" >/dev/null

display=:57
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() {
  kill "$gallery" 2>/dev/null || true
  WINEPREFIX="$build/wineprefix" wineserver -k 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
sleep 1
export DISPLAY=$display
# A server started without this display would paint nowhere.
WINEPREFIX="$build/wineprefix" wineserver -k 2>/dev/null || true
"$build/wine-run" "$build/bin/gallery.exe" &
gallery=$!
window=$(timeout 60 xdotool search --sync --name '^KVCL Gallery$' | head -n 1)
sleep 2  # let it paint
import -window "$window" "$output"
echo "gallery picture saved to $output"
