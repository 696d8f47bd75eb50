#!/usr/bin/env bash
# Installs the Debian 12 packages this project builds, tests and runs with.
# Idempotent: packages already present are not fetched again.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config
  # build
  libwxgtk3.2-dev libexpat1-dev libjpeg62-turbo-dev libpng-dev libtiff-dev liblcms2-dev libexiv2-dev
  libx11-dev
  # tests and benchmarks
  googletest libgtest-dev libbenchmark-dev
  # GUI tests under a virtual display
  xvfb xauth fonts-liberation2
  # independent checks of written image files
  exiv2 imagemagick libtiff-tools
  # extended attributes and ACLs set on photos and checked after OK in the tests
  attr acl
  # sending keys to the real program from outside in its end-to-end test, and a real
  # window manager for the case that runs under one
  xdotool openbox
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
