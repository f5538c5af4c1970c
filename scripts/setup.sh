#!/usr/bin/env bash
# Installs what building and running the project needs on Debian 12: the mingw-w64 cross compilers
# for 64-bit and 32-bit Windows, CMake, GoogleTest's sources, Wine, Xvfb and the fonts the controls
# use; and, where this machine's kernel runs 32-bit programs, Wine's 32-bit loader (wine32:i386),
# which the 32-bit build's tests need. Does nothing when everything is there already.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
packages=(
  cmake make googletest procps
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  wine wine64
  xvfb xauth xdotool imagemagick
  fonts-wine fonts-liberation fonts-open-sans fonts-noto-core
)

# Where the kernel refuses 32-bit programs, wine32 would stop every Wine program, 64-bit ones too:
# the machine is left as it is, and the 32-bit programs are built all the same.
add_i386=false
if why=$("$root/tools/wine/runs-32bit" kernel); then
  packages+=(wine32:i386)
  dpkg --print-foreign-architectures | grep -qx i386 || add_i386=true
else
  echo "setup: Wine's 32-bit loader (wine32:i386) is left out: $why"
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
if $add_i386; then $sudo dpkg --add-architecture i386; fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
