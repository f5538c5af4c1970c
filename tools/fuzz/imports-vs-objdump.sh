#!/usr/bin/env bash
# Holds the installer's import reader against objdump's on every PE file Wine and mingw-w64 put on
# this machine: the reader's names (kvcl-fuzz --imports, one Wine start for all the files) must be
# objdump's "DLL Name" lines, in order. Files objdump cannot read are left out and counted; a
# disagreement names the file and fails. Without objdump it says so and is skipped (exit 77).
#
#   imports-vs-objdump.sh WINE-RUN KVCL-FUZZ.EXE PREFIX   (KVCL_WINEPREFIX, when set, names the prefix)
set -euo pipefail

wine_run=$1
fuzz=$2
prefix=${KVCL_WINEPREFIX:-$3}
objdump=x86_64-w64-mingw32-objdump  # reads PE32 and PE32+ alike

if ! command -v "$objdump" >/dev/null 2>&1; then
  echo "skipped: $objdump is not on this machine (Debian's binutils-mingw-w64-x86-64)"
  exit 77
fi

folders=(
  /usr/lib/x86_64-linux-gnu/wine /usr/lib/i386-linux-gnu/wine
  "$prefix/drive_c/windows/system32" "$prefix/drive_c/windows/syswow64"
  /usr/x86_64-w64-mingw32 /usr/i686-w64-mingw32
  /usr/lib/gcc/x86_64-w64-mingw32 /usr/lib/gcc/i686-w64-mingw32
)
# The prefix is made on its first use: its system folder is one of those read.
"$wine_run" "$fuzz" --help >/dev/null
present=()
for folder in "${folders[@]}"; do [ -d "$folder" ] && present+=("$folder"); done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A PE file starts with "MZ" and has "PE\0\0" where its DOS header's e_lfanew points.
is_pe() {
  [ "$(head -c 2 "$1")" = MZ ] || return 1
  local offset
  offset=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ')
  [ -n "$offset" ] && [ "$(od -An -tx1 -j"$offset" -N4 "$1" 2>/dev/null | tr -d ' ')" = 50450000 ]
}

# Files of the same content (the prefix holds copies of Wine's own) are compared once.
find -L "${present[@]}" -type f \( -iname '*.dll' -o -iname '*.exe' -o -iname '*.drv' -o -iname '*.sys' \
  -o -iname '*.ocx' -o -iname '*.cpl' -o -iname '*.acm' -o -iname '*.tlb' \) -print0 2>/dev/null >"$work/found" || true
found=$(tr -cd '\0' <"$work/found" | wc -c)
xargs -0 -r md5sum <"$work/found" | sort -k1,1 -u | cut -c35- >"$work/candidates"
: >"$work/pe"
while IFS= read -r file; do
  if is_pe "$file"; then printf '%s\n' "$file" >>"$work/pe"; fi
done <"$work/candidates"

# objdump's names for each file, its output in a file of the file's number; a file it cannot read
# leaves none. Four at a time.
mkdir "$work/objdump"
number=0
while IFS= read -r file; do
  number=$((number + 1))
  printf '%s\0%s\0' "$number" "$file"
done <"$work/pe" |
  xargs -0 -r -P4 -n2 sh -c '
    if "$0" -p "$3" >"$1/$2.out" 2>/dev/null; then
      { printf OK; sed -n "s/^\tDLL Name: /\t/p" "$1/$2.out" | tr -d "\r\n"; echo; } >"$1/$2"
    fi
    rm -f "$1/$2.out"' "$objdump" "$work/objdump"
: >"$work/compared"
: >"$work/expected"
unreadable=0
number=0
while IFS= read -r file; do
  number=$((number + 1))
  if [ -f "$work/objdump/$number" ]; then
    printf '%s\n' "$file" >>"$work/compared"
    cat "$work/objdump/$number" >>"$work/expected"
  else
    unreadable=$((unreadable + 1))
  fi
done <"$work/pe"
compared=$(wc -l <"$work/compared")

# The same files as Wine names them (drive Z: is the root), read by the installer's reader.
sed 's|/|\\|g; s|^|Z:|' "$work/compared" >"$work/list"
"$wine_run" "$fuzz" --imports "Z:$(printf '%s' "$work/list" | sed 's|/|\\|g')" | tr -d '\r' >"$work/actual"

disagreements=$(paste -d '\n' "$work/compared" "$work/expected" "$work/actual" |
  awk 'NR % 3 == 1 { file = $0 } NR % 3 == 2 { objdump = $0 }
       NR % 3 == 0 && $0 != objdump { print file; print "  objdump: " objdump; print "  reader:  " $0; count++ }
       END { exit count > 0 }' || true)
actual_lines=$(wc -l <"$work/actual")

echo "$found files with a module's extension in ${present[*]}: $(wc -l <"$work/candidates") distinct," \
  "$(wc -l <"$work/pe") of them PE; $compared compared with objdump, $unreadable left out (objdump cannot read them)"
if [ "$actual_lines" -ne "$compared" ]; then
  echo "FAIL: the reader gave $actual_lines lines for $compared files"
  exit 1
fi
if [ -n "$disagreements" ]; then
  echo "FAIL: the reader and objdump disagree on:"
  printf '%s\n' "$disagreements"
  exit 1
fi
echo "the reader and objdump agree on every file"
