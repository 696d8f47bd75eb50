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
  # sending keys and clicks to the real program from outside, under a window manager that
  # gives a new dialog the keyboard as a desktop does
  xdotool openbox
  # checking the installed desktop entry
  desktop-file-utils
)
# --bench: also the yardstick one benchmark compares with (the imaging benchmark runs the libvips
# `vips` program beside our result write and skips that case where it is missing); nothing the
# program or the tests build or run needs it.
if [[ "${1:-}" == "--bench" ]]; then
  packages+=(libvips-tools)
fi

# One query for the whole list (a query per package took seconds on a busy machine).
# Packages it has never heard of make it fail; they are simply missing.
installed=" $({ dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${packages[@]}" 2>/dev/null || true; } |
  awk '$1 == "ii" { printf "%s ", $2 }')"
missing=()
for p in "${packages[@]}"; do
  [[ "$installed" == *" $p "* ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
