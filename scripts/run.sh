#!/usr/bin/env bash
# Installs what is missing, builds the program (optimised) and starts it on the images
# given. OK writes the filtered pictures over those files.
# Without images the program opens copies of the sample photographs in a fresh folder under
# $XDG_CACHE_HOME/talvane (the samples themselves stay untouched; the copies of earlier starts
# go, unless a window still has them open) and says where they are, on the terminal and in a
# note over the window.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"

# Paths are taken before the folder changes, so relative ones still name the user's files.
images=()
for a in "$@"; do
  if [ ! -e "$a" ]; then
    echo "run.sh: no such file: $a" >&2
    exit 1
  fi
  images+=("$(realpath -- "$a")")
done

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: there is no display; start it from a desktop session (or under xvfb-run)." >&2
  exit 1
fi

cd "$repo"
bash scripts/install-deps.sh --run
# CMake's configure runs only for a build folder without an optimised build: once there is
# one, the build itself re-runs it when a CMakeLists.txt changed, and a second start with
# nothing changed goes straight to the window. The tests and benchmarks are configured only
# where their packages are installed (scripts/test.sh installs them and turns them on).
if [ ! -f build/build.ninja ] || ! grep -qsx 'CMAKE_BUILD_TYPE:STRING=RelWithDebInfo' build/CMakeCache.txt; then
  echo "run.sh: configuring the build (once; up to a minute, CMake's own output hidden)"
  options=()
  for pair in libgtest-dev:TLV_BUILD_TESTS libbenchmark-dev:TLV_BUILD_BENCH; do
    [[ "$(dpkg-query -W -f='${db:Status-Abbrev}' "${pair%%:*}" 2>/dev/null)" == ii* ]] || options+=("-D${pair#*:}=OFF")
  done
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
fi
# The program with all that `cmake --install build` puts in place (its guide, the samples a
# start without images copies, the icons), so that an install after this start has it all.
cmake --build build -j"$(nproc)" --target talvane_installed_files

((${#images[@]} == 0)) || echo "run.sh: OK writes the filtered pictures over the files given"
exec "$repo/build/src/IPMHost/talvane" "${images[@]}"
