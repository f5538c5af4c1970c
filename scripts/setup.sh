#!/usr/bin/env bash
# Installs what building and running the project needs on Debian 12: the 64-bit mingw-w64 cross
# compiler (the simulated IDE writes its 32-bit packages itself), CMake, GoogleTest's sources, Wine,
# Xvfb and the fonts the controls use. Does nothing when everything is there already.
set -euo pipefail

packages=(
  cmake make googletest procps
  g++-mingw-w64-x86-64-posix
  wine wine64
  xvfb xauth xdotool imagemagick
  fonts-wine fonts-liberation fonts-open-sans fonts-noto-core
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
