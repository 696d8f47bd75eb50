#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; then the threaded tests
# under the thread sanitizer (scripts/test-sanitized.sh --tsan). The address-sanitizer run
# (scripts/test-sanitized.sh without options) takes longer than CI allows: run it by hand.
# Tests that open windows need a display: the whole suite runs under xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
(cd build && xvfb-run -a -s "-screen 0 1600x1200x24" ctest --output-on-failure --timeout 600 -j"$(nproc)")
bash scripts/test-sanitized.sh --tsan
