#!/usr/bin/env bash
# bash scripts/install.sh [PREFIX]: installs the program for this user, in ~/.local unless
# PREFIX says otherwise. Installs the missing Debian packages, builds the program into build/
# (the folder run.sh builds, so nothing is built twice) and runs
#   cmake --install build --prefix PREFIX
# which puts the program in PREFIX/bin, its guide and sample photographs in
# PREFIX/share/talvane, and its desktop entry and icon where menus and file managers look.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
case "${1:-}" in
  -h|--help) echo "usage: $0 [PREFIX]   (default: ~/.local)"; exit 0 ;;
esac
((${#} <= 1)) || { echo "usage: $0 [PREFIX]" >&2; exit 2; }
# Made absolute before the folder changes, so a relative prefix names the folder the user meant.
prefix="$(realpath -m -- "${1:-$HOME/.local}")"

cd "$repo"
bash scripts/install-deps.sh
# Configured as run.sh configures it: an optimised build.
if [ ! -f build/build.ninja ] || ! grep -qsx 'CMAKE_BUILD_TYPE:STRING=RelWithDebInfo' build/CMakeCache.txt; then
  echo "install.sh: configuring the build (once; up to a minute, CMake's own output hidden)"
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build -j"$(nproc)" --target talvane_installed_files
cmake --install build --prefix "$prefix"

echo "install.sh: installed in $prefix; start it with: talvane photo.jpg (or from the desktop's menu)"
case ":$PATH:" in
  *":$prefix/bin:"*) ;;
  *) echo "install.sh: $prefix/bin is not on PATH in this shell: Debian's ~/.profile adds ~/.local/bin at the next" \
          "login once the folder exists; until then: export PATH=\"$prefix/bin:\$PATH\"" ;;
esac
