#!/usr/bin/env bash
# Sets the machine up, builds everything and runs every test under Wine.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KVCL_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh"

# The tests choose their display themselves; by default Wine's null display driver.
unset DISPLAY
status=0
# Wine now and then fails to start a test program at all (no output, a fraction of a second): a
# failed test runs once more, its first failure still printed. A test that fails twice fails the run.
(cd "$build" && ctest -j "$(nproc)" --output-on-failure --repeat until-pass:2) || status=$?
WINEPREFIX="$build/wineprefix" wineserver -k 2>/dev/null || true
exit "$status"
