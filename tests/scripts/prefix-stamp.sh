#!/usr/bin/env bash
# A Wine prefix is made anew when the Wine installed is not the one it was made for (a prefix made
# before Wine's 32-bit loader came fails for every program afterwards), and kept while it is.
# The other Wine is Wine itself behind a stand-in that gives another version; the prefix is a
# scratch one in the build tree, with a server of its own.
#
#   prefix-stamp.sh TOOLS-WINE-DIR WINE-RUN DCC32.EXE BUILD-DIR
set -euo pipefail

tools=$1
wine_run=$2
compiler=$3
work=$(mktemp -d "$(realpath "$4")/prefix-stamp.XXXXXX")
export WINEPREFIX=$work/prefix WINEDEBUG=-all
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

mkdir "$work/bin"
real=$(command -v wine-stable)
cat >"$work/bin/wine-stable" <<STUB
#!/bin/sh
[ "\$1" = --version ] && { echo "wine-7.0 (a Wine of the past)"; exit 0; }
exec "$real" "\$@"
STUB
chmod +x "$work/bin/wine-stable"

PATH="$work/bin:$PATH" "$tools/setup-prefix"
[ -d "$WINEPREFIX/drive_c/windows" ] || { echo "FAIL: the stand-in's Wine made no prefix"; exit 1; }
touch "$WINEPREFIX/made-for-the-other-wine"
wineserver -k >/dev/null 2>&1 || true

"$tools/setup-prefix"
if [ -e "$WINEPREFIX/made-for-the-other-wine" ]; then
  echo "FAIL: the prefix made for another Wine ($(cat "$WINEPREFIX/.kvcl-stamp")) was kept"
  exit 1
fi
grep -qF "$(wine-stable --version)" "$WINEPREFIX/.kvcl-stamp" ||
  { echo "FAIL: the stamp does not name $(wine-stable --version): $(cat "$WINEPREFIX/.kvcl-stamp")"; exit 1; }
echo "made anew: $(cat "$WINEPREFIX/.kvcl-stamp")"

touch "$WINEPREFIX/made-for-this-wine"
"$tools/setup-prefix"
[ -e "$WINEPREFIX/made-for-this-wine" ] || { echo "FAIL: the prefix made for this Wine was made again"; exit 1; }
echo "kept for the same Wine"

# Programs run in it, the simulated compiler too (32-bit where this machine runs 32-bit programs),
# which without a project prints its banner and usage and ends with exit code 1.
output=$(KVCL_WINEPREFIX=$WINEPREFIX "$wine_run" "$compiler" | tr -d '\r') || true
banner=$(head -n 1 <<<"$output")
[ "$banner" = "Borland Delphi Version 15.0" ] || { echo "FAIL: the compiler printed \"$banner\""; exit 1; }
echo "the compiler runs in it: $banner"
