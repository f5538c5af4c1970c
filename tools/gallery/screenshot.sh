#!/usr/bin/env bash
# Starts the gallery on a virtual X screen of its own and saves a picture of its window.
#
#   tools/gallery/screenshot.sh [OUTPUT.png]      (default: build/gallery.png)
#
# The screen has a Wine prefix of its own (tools/wine/xscreen-run), so tests running in the
# build's shared prefix at the same time are left alone.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${KVCL_BUILD_DIR:-$root/build}
if [ "${1:-}" != "--on-screen" ]; then
  output=$(realpath -m "${1:-$build/gallery.png}")
  "$root/scripts/setup.sh"
  cmake --build "$build" --target gallery -j "$(nproc)" >/dev/null
  exec "$build/xscreen-run" "$0" --on-screen "$output"
fi

# On the screen.
output=$2
"$build/wine-run" "$build/bin/gallery.exe" &
gallery=$!
trap 'kill "$gallery" 2>/dev/null || true' EXIT
window=$(timeout 60 xdotool search --sync --name '^KVCL Gallery$' | head -n 1)
sleep 2  # let it paint
import -window "$window" "$output"
echo "gallery picture saved to $output"
