#!/usr/bin/env bash
# With a real X pointer: press one Vista button of the probe's footer, drag onto its neighbour 7
# pixels away, release there, move off, and click the neighbour. Neither button may be left
# pressed, the neighbour must hear nothing of the mouse while the first one holds it, and the only
# click is the last one. Run inside xscreen-run:
#
#   xscreen-run tests/xscreen/button-drag.sh WINE_RUN DRAG_PROBE_EXE
set -euo pipefail

wine_run=$1
probe=$2
log=$(mktemp)
trap 'rm -f "$log"' EXIT

fail() {
  echo "FAILED: $*" >&2
  echo "--- what the probe printed:" >&2
  tr -d '\r' <"$log" >&2
  exit 1
}

"$wine_run" "$probe" >"$log" 2>&1 &
probe_pid=$!
for _ in $(seq 600); do
  grep -q '^at ' "$log" && break
  sleep 0.1
done
grep -q '^at ' "$log" || fail "the probe did not show its window"
read -r _ px py nx ny sx sy < <(grep '^at ' "$log" | tr -d '\r')

pause() { sleep "${1:-0.3}"; }
xdotool mousemove "$px" "$py"; pause
xdotool mousedown 1; pause
for step in 1 2 3 4 5 6; do
  xdotool mousemove $((px + (nx - px) * step / 6)) "$py"
  pause 0.05
done
pause
xdotool mouseup 1; pause
xdotool mousemove "$sx" "$sy"; pause 1  # a leave notice without capture arrives late under X
xdotool mousemove "$nx" "$ny"; pause
xdotool click 1

for _ in $(seq 100); do
  kill -0 "$probe_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$probe_pid" 2>/dev/null && { kill "$probe_pid"; fail "the probe did not end after the last click"; }
wait "$probe_pid" || fail "the probe ended with an error"

lines=$(tr -d '\r' <"$log")
# While the first button holds the mouse (from its press to its release).
held=$(sed -n '/^down previous$/,/^up previous$/p' <<<"$lines")
[ -n "$held" ] || fail "no press and release of the first button"
grep -q '^enter next held$' <<<"$lines" && fail "the neighbour heard of the pointer while the first button held the mouse"
grep -Eq 'next=(pressed|[a-z]+,1)' <<<"$held" && fail "the neighbour looked pressed during the drag"
# From that release to the final press of the neighbour.
after=$(sed -n '/^up previous$/,/^down next$/p' <<<"$lines")
grep -Eq 'next=(pressed|[a-z]+,1)|previous=(pressed|[a-z]+,1)' <<<"$after" && fail "a button stayed pressed after the release"
last=$(grep '^looks' <<<"$after" | tail -n 1)
[ "$last" = "looks previous=idle,0 next=hover,0" ] || fail "before the last click the looks were '$last'"
clicks=$(grep '^click' <<<"$lines" | tr '\n' ' ')
[ "$clicks" = "click next " ] || fail "the clicks were '$clicks', not the last one alone"
echo "drag between neighbouring buttons: passed"
