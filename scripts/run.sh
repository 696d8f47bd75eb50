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
bash scripts/build-program.sh run.sh

((${#images[@]} == 0)) || echo "run.sh: OK writes the filtered pictures over the files given"
exec "$repo/build/src/IPMHost/talvane" "${images[@]}"
