#!/usr/bin/env bash
# The set-up installs Wine's 32-bit loader only where the kernel runs 32-bit programs, and the
# 32-bit cross compiler everywhere. It runs against stand-ins of dpkg, dpkg-query, apt-get and sudo
# that find nothing installed and record what they are asked: the machine itself is left alone.
#
#   setup-wine32.sh SETUP.SH
set -euo pipefail

setup=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
for tool in dpkg dpkg-query apt-get sudo; do
  cat >"$work/bin/$tool" <<STUB
#!/bin/sh
echo "$tool \$*" >>"$work/calls"
case "$tool \$1" in
  "sudo "*) exec "\$@" ;;
  "dpkg-query "*) exit 1 ;;
esac
exit 0
STUB
  chmod +x "$work/bin/$tool"
done

failed=0
fail() {
  echo "FAIL ($1): $2"
  failed=1
}
# Runs the set-up; CASE names the run in failures, the calls it made are in $work/calls.
run_setup() {
  : >"$work/calls"
  env PATH="$work/bin:$PATH" "${@:2}" "$setup" >"$work/output" 2>&1 || fail "$1" "the set-up failed: $(cat "$work/output")"
  install=$(grep '^apt-get install' "$work/calls" || true)
  [[ " $install " == *" g++-mingw-w64-i686-posix "* ]] || fail "$1" "the 32-bit compiler is not installed: $install"
  [[ " $install " == *" wine64 "* ]] || fail "$1" "wine64 is not installed: $install"
}

run_setup "no 32-bit kernel" KVCL_ASSUME_NO_32BIT=1
[[ " $install " != *" wine32"* ]] || fail "no 32-bit kernel" "wine32 is installed: $install"
if grep -q -- '--add-architecture' "$work/calls"; then fail "no 32-bit kernel" "dpkg was given i386"; fi
grep -q "wine32.*KVCL_ASSUME_NO_32BIT" "$work/output" || fail "no 32-bit kernel" "no line says why: $(cat "$work/output")"
echo "without a 32-bit kernel: $install"

# The probe answers here only where this kernel runs 32-bit code.
if "$(dirname "$setup")/../tools/wine/runs-32bit" kernel >/dev/null; then
  run_setup "32-bit kernel" KVCL_ASSUME_NO_32BIT=
  [[ " $install " == *" wine32:i386 "* ]] || fail "32-bit kernel" "wine32:i386 is not installed: $install"
  # The architecture comes before the package lists that hold its packages.
  order=$(grep -n -e '^dpkg --add-architecture i386$' -e '^apt-get update' "$work/calls" | cut -d: -f2 | tr '\n' '|')
  [ "$order" = "dpkg --add-architecture i386|apt-get update -qq|" ] || fail "32-bit kernel" "calls: $order"
  echo "with a 32-bit kernel: $install"
else
  echo "this kernel refuses 32-bit programs: the set-up of a machine that runs them is not tried"
fi
exit "$failed"
