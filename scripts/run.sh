#!/usr/bin/env bash
# Installs what is missing, builds the program (optimised) and starts it on the images
# given. OK writes the filtered pictures over those files.
# Without images it opens copies of the sample photographs in a fresh folder under
# $XDG_CACHE_HOME/talvane (the samples themselves stay untouched) and says where they are, on
# the terminal and in a note over the window.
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
bash scripts/install-deps.sh
# CMake's configure runs only for a build folder without an optimised build: once there is
# one, the build itself re-runs it when a CMakeLists.txt changed, and a second start with
# nothing changed goes straight to the window.
if [ ! -f build/build.ninja ] || ! grep -qsx 'CMAKE_BUILD_TYPE:STRING=RelWithDebInfo' build/CMakeCache.txt; then
  echo "run.sh: configuring the build (once; up to a minute, CMake's own output hidden)"
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
targets=(talvane)
((${#images[@]})) || targets+=(make_samples)
cmake --build build -j"$(nproc)" --target "${targets[@]}"

if ((${#images[@]} == 0)); then
  samples="$repo/build/samples"
  [ -f "$samples/landscape.jpg" ] || build/tests/e2e/samples/make_samples "$samples" run >/dev/null
  cache="${XDG_CACHE_HOME:-$HOME/.cache}/talvane"
  mkdir -p "$cache"
  scratch="$(mktemp -d "$cache/samples-XXXXXX")"
  cp -- "$samples"/* "$scratch/"
  note="These are copies of the sample photographs, in $scratch. OK writes over these copies; the samples themselves stay as they are."
  echo "run.sh: opening copies of the sample photographs in $scratch (OK writes over these copies)"
  export TLV_START_NOTE="$note"
  images=("$scratch"/*)
else
  echo "run.sh: OK writes the filtered pictures over the files given"
fi

exec "$repo/build/src/IPMHost/talvane" "${images[@]}"
