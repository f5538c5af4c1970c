#!/usr/bin/env bash
# Sets the machine up, builds everything, writes the demo library with the installer beside it,
# installs the four simulated Delphi IDEs and runs the wizard on them: on the user's display when
# there is one, otherwise on a virtual screen where the demo clicks through a whole install itself
# and saves a picture of every page.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KVCL_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh"

ide=${KVCL_DEMO_IDE:-7}
# The library ships the 32-bit installer; a machine that cannot run 32-bit programs gets its twin.
if why=$("$root/tools/wine/runs-32bit" wine); then
  export KVCL_DEMO_INSTALLER=${KVCL_BUILD32_DIR:-${build}32}/bin/KVCLInstall.exe
  echo "The demo library gets the 32-bit KVCLInstall.exe, the one the library ships ($KVCL_DEMO_INSTALLER)"
else
  export KVCL_DEMO_INSTALLER=$build/bin/KVCLInstall.exe
  echo "The demo library gets the 64-bit KVCLInstall.exe ($KVCL_DEMO_INSTALLER): $why"
fi
# The demo's own prefix: the tests' shared one stays on Wine's null display driver, and this one's
# server is ended whenever the demo is done with a screen.
prefix="$build/wineprefix-demo"
stop_prefix() { WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true; }

if [ -n "${DISPLAY:-}" ] && xdotool getdisplaygeometry >/dev/null 2>&1; then
  # A server left from another screen would draw there.
  stop_prefix
  trap stop_prefix EXIT
  KVCL_WINEPREFIX=$prefix "$root/tools/demo/wizard-demo.sh" --by-hand "$build" "$ide"
else
  KVCL_XSCREEN_PREFIX=$prefix "$build/xscreen-run" --size 1024x768 \
    "$root/tools/demo/wizard-demo.sh" --driven "$build" "$ide" "$build/demo/pictures"
fi
