#!/usr/bin/env bash
# Installs what is missing, builds everything with the address and undefined-behaviour
# sanitizers into build-asan/ and runs every test there. Any sanitizer report fails the
# run: undefined behaviour halts like a memory error.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTLV_SANITIZE=ON -DTLV_BUILD_BENCH=OFF
cmake --build build-asan -j"$(nproc)"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# The toolkit's libraries keep process-lifetime caches that the leak checker would report;
# leaks of our own code still fail.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
cd build-asan
xvfb-run -a -s "-screen 0 1600x1200x24" ctest --output-on-failure --timeout 900 -j"$(nproc)"
