#!/usr/bin/env bash
# build-program.sh NAME: what scripts/run.sh and scripts/install.sh (NAME, for their messages)
# share. Installs the missing packages that building and running need, configures build/ as
# an optimised build and builds the program with all that `cmake --install build` puts in
# place (its guide, the samples a start without images copies, the icons), so an install
# after either script has it all.
set -euo pipefail
cd "$(dirname "$0")/.."
name=${1:?usage: $0 NAME}
bash scripts/install-deps.sh --run
# CMake's configure runs only for a build folder without an optimised build: once there is
# one, the build itself re-runs it when a CMakeLists.txt changed, and a second start with
# nothing changed goes straight to the window. The tests and benchmarks are configured only
# where their packages are installed (scripts/test.sh installs them and turns them on).
if [ ! -f build/build.ninja ] || ! grep -qsx 'CMAKE_BUILD_TYPE:STRING=RelWithDebInfo' build/CMakeCache.txt; then
  echo "$name: configuring the build (once; up to a minute, CMake's own output hidden)"
  options=()
  for pair in libgtest-dev:TLV_BUILD_TESTS libbenchmark-dev:TLV_BUILD_BENCH; do
    [[ "$(dpkg-query -W -f='${db:Status-Abbrev}' "${pair%%:*}" 2>/dev/null)" == ii* ]] || options+=("-D${pair#*:}=OFF")
  done
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
fi
cmake --build build -j"$(nproc)" --target talvane_installed_files
