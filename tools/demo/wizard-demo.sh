#!/usr/bin/env bash
# Runs the wizard on the demo library with the four simulated IDEs, in the Wine prefix named by
# KVCL_WINEPREFIX.
#
#   wizard-demo.sh --by-hand BUILD IDE            the window shows on the user's display
#   wizard-demo.sh --driven BUILD IDE PICTURES    inside xscreen-run: a complete install for IDE
#                                                 (6, 7, 2005 or 2006), clicked through with
#                                                 xdotool, a picture of every page into PICTURES
#
# Either way it ends with what the install left in the IDEs' settings; the driven run prints the
# process log first. Exit code 0 when the wizard ran and ended well. KVCL_DEMO_INSTALLER names the
# KVCLInstall.exe put into the demo library (default: BUILD's).
set -euo pipefail

mode=$1
build=$2
ide=$3
declare -A versions=([6]=60 [7]=70 [2005]=90 [2006]=100)
version=${versions[$ide]:?"wizard-demo: IDE must be 6, 7, 2005 or 2006, not '$ide'"}

title='Korrin Installer'
library="$build/demo/KorrinVCL"
run() { "$build/wine-run" "$@"; }
probe() { run "$build/bin/demo-probe.exe" "$@" | tr -d '\r'; }
winpath() { printf 'Z:%s' "${1//\//\\}"; }

echo "== The demo library and the simulated IDEs"
rm -rf "$library"
mkdir -p "$library"
run "$build/bin/IDESIM.EXE" library "$(winpath "$library")" | tr -d '\r'
cp "${KVCL_DEMO_INSTALLER:-$build/bin/KVCLInstall.exe}" "$library/KVCLInstall.exe"
run "$build/bin/IDESIM.EXE" unregister >/dev/null
run "$build/bin/IDESIM.EXE" register all | tr -d '\r'

if [ "$mode" = "--by-hand" ]; then
  echo
  echo "== KVCLInstall.exe is on your display: click through it; it installs into the simulated IDE you choose"
  status=0
  run "$library/KVCLInstall.exe" || status=$?
  echo "KVCLInstall.exe ended with exit code $status"
  echo
  echo "== The IDEs' settings after the wizard"
  probe registration
  exit "$status"
fi

pictures=$4
mkdir -p "$pictures"
rm -f "$pictures"/*.png
work=$(mktemp -d)
wizard=""
cleanup() {
  [ -n "$wizard" ] && kill "$wizard" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "wizard-demo: $*" >&2
  exit 1
}

# The X window of the shown window whose title matches, waiting up to SECONDS. A search fails
# whole when a window goes while it looks (xdotool stops at the X error), so it is tried again.
shown_window() {
  local found
  for _ in $(seq "$(($2 * 10))"); do
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.1
  done
  return 1
}

echo
echo "== KVCLInstall.exe on a virtual screen, clicked through as a user would"
started=$(date +%s%N)
run "$library/KVCLInstall.exe" >"$work/wizard.out" 2>&1 &
wizard=$!
window=$(shown_window "^$title\$" 60) || fail "the wizard's window did not show"

# The X window is the whole window, frame included (Wine draws the frame of unmanaged windows);
# the layout's positions are taken from the client area's corner.
eval "$(xdotool getwindowgeometry --shell "$window")"
read -r _ wx wy ww wh < <(probe client "$title" | grep '^window ')
read -r _ cx cy cw ch < <(probe client "$title" | grep '^client ')
[ "$X,$Y,$WIDTH,$HEIGHT" = "$wx,$wy,$ww,$wh" ] ||
  fail "the X window (${WIDTH}x$HEIGHT at $X,$Y) is not the window (${ww}x$wh at $wx,$wy)"
left=$((cx - wx))
top=$((cy - wy))
echo "window ${WIDTH}x$HEIGHT at $X,$Y; client area ${cw}x$ch from its corner +$left,+$top" \
  "(frame: $left left, $top title and top, $((WIDTH - cw - left)) right, $((HEIGHT - ch - top)) bottom)"

# Client positions of the layout: the content panel at 169,0, its page list at 1,1 and footer at
# 1,359; the next button at 360,8 in the footer, 105 x 33; the target box at 16,80 on its page,
# the IDE's radio button at 32,TOP in it, a 17-pixel circle at its left.
next_x=$((169 + 1 + 360 + 105 / 2))
next_y=$((0 + 359 + 8 + 33 / 2))
declare -A radio_tops=([6]=32 [7]=72 [2005]=112 [2006]=152)
radio_x=$((169 + 1 + 16 + 32 + 8))
radio_y=$((0 + 1 + 80 + ${radio_tops[$ide]} + 8))

click() {
  xdotool mousemove "$((X + left + $1))" "$((Y + top + $2))" click 1
  # Away from the window, so that no control shows the pointer over it in the pictures.
  xdotool mousemove 0 0
}
# Next, then the page it leads to, given time to paint.
next_page() {
  click "$next_x" "$next_y"
  probe wait-page "$title" "$1" 30 || fail "the wizard did not go on to its $1 page"
  sleep 0.7
}
picture() {
  import -window "$window" "$pictures/$1.png"
  echo "  picture: $1.png"
}

probe wait-page "$title" text 30 || fail "the wizard did not show its welcome page"
sleep 0.7
picture 1-welcome
next_page task
picture 2-task
next_page target
click "$radio_x" "$radio_y"
sleep 0.7
picture 3-target
next_page packages
picture 4-packages
next_page process
picture 5-process
echo "  clicking Installer"
click "$next_x" "$next_y"
dialog=$(shown_window '^Compiling$' 60) || fail "the compile dialog did not show"
sleep 1
import -window "$dialog" "$pictures/compile-dialog.png"
echo "  picture: compile-dialog.png"
# The screen's part, for the dialog over the window.
import -window root -crop "${WIDTH}x$HEIGHT+$X+$Y" +repage "$pictures/5-process-running.png"
echo "  picture: 5-process-running.png"
probe wait-page "$title" text 300 || fail "the wizard did not reach its end page"
sleep 0.7
picture 6-end

echo
echo "== The process log"
probe log "$title" >"$work/log"
cat "$work/log"

click "$next_x" "$next_y"
echo
for _ in $(seq 200); do
  kill -0 "$wizard" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$wizard" 2>/dev/null && fail "the wizard did not end after Fermer"
status=0
wait "$wizard" || status=$?
wizard=""
tr -d '\r' <"$work/wizard.out"
elapsed=$((($(date +%s%N) - started) / 100000000))
echo "KVCLInstall.exe ended with exit code $status after $((elapsed / 10)).$((elapsed % 10)) s"
[ "$status" -eq 0 ] || exit "$status"

echo
echo "== What the install left in the settings of Delphi $ide"
probe registration "$version" | tee "$work/registration"
grep -q '^  Known Packages: [1-9]' "$work/registration" || fail "the install registered no package"
echo
echo "Pictures of the wizard's pages: $pictures"
