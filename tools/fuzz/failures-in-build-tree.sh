#!/usr/bin/env bash
# A fuzz run's replay files go to the build tree's fuzz-failures folder, never to the folder the run
# was started from (a checkout, where one could be committed by accident). With --slow-ms 0 the
# first input fails at once; its seed is one no other run uses.
#
#   failures-in-build-tree.sh WINE-RUN KVCL-FUZZ.EXE BUILD-DIR
set -euo pipefail

wine_run=$1
fuzz=$2
build=$3
replay=fuzz-failure-lines-424242-0.bin
start=$(mktemp -d)
trap 'rm -rf "$start"; rm -f "$build/fuzz-failures/$replay"' EXIT
rm -f "$build/fuzz-failures/$replay"

output=$(cd "$start" && "$wine_run" "$fuzz" --reader lines --inputs 1 --seed 424242 --slow-ms 0 | tr -d '\r') || true
echo "$output"
left=$(find "$start" -name 'fuzz-failure-*' | head -1)
if [ -n "$left" ]; then
  echo "FAIL: the replay file was written where the run started: $left"
  exit 1
fi
if [ ! -f "$build/fuzz-failures/$replay" ]; then
  echo "FAIL: no $replay in $build/fuzz-failures"
  exit 1
fi
echo "ok: the replay file is in $build/fuzz-failures"
