#!/usr/bin/env bash
# Sets the machine up, builds everything, writes the demo library with the installer beside it,
# installs the four simulated Delphi IDEs into the Wine prefix, and runs the main job on them.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KVCL_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh"

run() { "$build/wine-run" "$@"; }
winpath() { printf 'Z:%s' "${1//\//\\}"; }

library="$build/demo/KorrinVCL"
rm -rf "$library"
mkdir -p "$library"
run "$build/bin/IDESIM.EXE" library "$(winpath "$library")"
cp "$build/bin/KVCLInstall.exe" "$library/"

run "$build/bin/IDESIM.EXE" unregister >/dev/null
run "$build/bin/IDESIM.EXE" register all

echo
echo "== The installer's engine on the demo library, building for Delphi ${KVCL_DEMO_IDE:-7} =="
declare -A versions=([6]=60 [7]=70 [2005]=90 [2006]=100)
run "$build/bin/engine-demo.exe" "$(winpath "$library")" "${versions[${KVCL_DEMO_IDE:-7}]}"

echo
echo "== KVCLInstall.exe =="
run "$library/KVCLInstall.exe" && echo "KVCLInstall.exe ended with exit code 0"
