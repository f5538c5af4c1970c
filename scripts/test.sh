#!/usr/bin/env bash
# Sets the machine up, builds everything and runs the tests under Wine: the 64-bit build's whole
# suite, then, where this machine runs 32-bit programs, the 32-bit build's whole suite; elsewhere
# one line says why that run was skipped. The closing lines give each run's result as ctest gave it.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KVCL_BUILD_DIR:-$root/build}
build32=${KVCL_BUILD32_DIR:-${build}32}
"$root/scripts/setup.sh"
"$root/scripts/build.sh"

# The tests choose their display themselves; by default Wine's null display driver.
unset DISPLAY
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
status=0
# Runs ctest in TREE, its output also kept for the closing lines. Wine now and then fails
# to start a test program at all (no output, a fraction of a second): a failed test runs once more,
# its first failure still printed. A test that fails twice fails the run.
run_suite() {
  local tree=$1
  (cd "$tree" && ctest -j "$(nproc)" --output-on-failure --repeat until-pass:2) 2>&1 |
    tee "$logs/$(basename "$tree")" || status=1
  WINEPREFIX="$tree/wineprefix" wineserver -k 2>/dev/null || true
}
# ctest's line with the count of tests passed, or what stands in for it.
result_of() {
  grep -E '^[0-9]+% tests passed' "$logs/$(basename "$1")" || echo "no result (ctest did not end)"
}

echo "== The 64-bit build's tests ($build)"
run_suite "$build"
runs32=true
why=$("$root/tools/wine/runs-32bit" wine) || runs32=false
if $runs32; then
  echo "== The 32-bit build's tests ($build32)"
  run_suite "$build32"
fi

echo "== Results"
echo "64-bit suite: $(result_of "$build")"
if $runs32; then
  echo "32-bit suite: $(result_of "$build32")"
else
  echo "32-bit suite skipped: $why; its programs are built in $build32 all the same"
fi
exit "$status"
