#!/usr/bin/env bash
# Installs the Debian 12 packages this project builds, runs and tests with.
#   install-deps.sh          everything: building, running and testing (scripts/test.sh)
#   install-deps.sh --run    only what building and running the program needs (scripts/run.sh
#                            and scripts/install.sh): no test tools
#   install-deps.sh --bench  everything, and the yardstick one benchmark compares with
# Idempotent: packages already present are not fetched again.
set -euo pipefail

# Building and running the program.
run_packages=(
  # toolchain
  g++ cmake ninja-build pkg-config
  # build
  libwxgtk3.2-dev libexpat1-dev libjpeg62-turbo-dev libpng-dev libtiff-dev liblcms2-dev libexiv2-dev
  libx11-dev libpango1.0-dev
  # the windows' font (their "Arial" is drawn in its metric twin)
  fonts-liberation2
  # the install's refresh of the list of image types the menus' entries open ("Open with")
  desktop-file-utils
  # the install's look-up of the viewers that opened photos before it (gio: GLib's own lookup),
  # also how the tests read the installed desktop entry as a desktop does
  libglib2.0-bin
)
# Building and running the tests and benchmarks.
test_packages=(
  googletest libgtest-dev libbenchmark-dev
  # GUI tests under a virtual display
  xvfb xauth
  # independent checks of written image files
  exiv2 imagemagick libtiff-tools
  # extended attributes and ACLs set on photos and checked after OK in the tests
  attr acl
  # sending keys and clicks to the real program from outside, under a window manager that
  # gives a new dialog the keyboard as a desktop does
  xdotool openbox
)
case "${1:-}" in
  --run) packages=("${run_packages[@]}") ;;
  "") packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  # The imaging benchmark runs the libvips `vips` program beside our result write and skips
  # that case where it is missing; nothing the program or the tests build or run needs it.
  --bench) packages=("${run_packages[@]}" "${test_packages[@]}" libvips-tools) ;;
  *) echo "usage: $0 [--run | --bench]" >&2; exit 2 ;;
esac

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
