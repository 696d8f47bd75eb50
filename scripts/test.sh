#!/usr/bin/env bash
# Installs what is missing, then builds and tests these trees side by side, each sharing
# all the cores with the others (a tree waiting on its slowest tests leaves them to the rest):
#   build/       everything, plain (RelWithDebInfo): the whole suite. The test programs'
#                own code is compiled in batches (TLV_TEST_UNITY) at -O1 -g1 (TLV_TEST_FLAGS);
#                the libraries under test and the programs keep -O2, with line tables only
#                (TLV_LINE_TABLES). Each test program runs as a few shards (TLV_TEST_SHARDED).
#   build-tsan/  the threaded tests with the thread sanitizer
#   build-asan/  the address and undefined-behaviour sanitizers, every test that opens no
#                window and the window tests labelled "gui-asan" (scripts/test-sanitized.sh);
#                --no-asan leaves this tree out, for a quicker local run
# Window tests take a virtual display each (scripts/with-display.sh), so they run side by side
# too. Each tree's output goes to build-logs/<tree>.log, with every phase's wall and CPU time;
# a failed tree's log is printed whole at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
trees=(plain asan tsan)
case "${1:-}" in
  --no-asan) trees=(plain tsan) ;;
  "") ;;
  *) echo "usage: $0 [--no-asan]" >&2; exit 2 ;;
esac
bash scripts/install-deps.sh
export TLV_SKIP_DEPS=1
jobs="$(nproc)"
mkdir -p build-logs

# Each phase reports its wall time and the CPU time of everything it ran.
phase() {
  local label=$1
  shift
  local TIMEFORMAT="== $label: %0R s (CPU %0U s user + %0S s sys)"
  time "$@"
}

plain() {
  echo "== cores: $(nproc), $jobs jobs"
  # Tests and benchmarks named: run.sh and install.sh leave them out of a build/ they
  # configure where their packages are missing.
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTLV_BUILD_TESTS=ON -DTLV_BUILD_BENCH=ON \
    -DTLV_LINE_TABLES=ON -DTLV_TEST_UNITY=ON -DTLV_TEST_SHARDED=ON "-DTLV_TEST_FLAGS=-O1;-g1"
  phase "build" cmake --build build -j"$jobs"
  (cd build && phase "the whole suite" ctest --output-on-failure --timeout 600 -j"$jobs")
}

# nproc counts the cores this run may use (taskset narrows them), --all those of the machine.
echo "== cores: $jobs (of $(nproc --all) on this machine)"
echo "== load at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
plain >build-logs/plain.log 2>&1 &
plain_pid=$!
if [[ " ${trees[*]} " == *" asan "* ]]; then
  TLV_JOBS="$jobs" bash scripts/test-sanitized.sh --asan >build-logs/asan.log 2>&1 &
  asan_pid=$!
fi
# The thread sanitizer's share is small: six test programs.
TLV_JOBS="$(((jobs + 1) / 2))" bash scripts/test-sanitized.sh --tsan >build-logs/tsan.log 2>&1 &
tsan_pid=$!

failed=()
for tree in "${trees[@]}"; do
  pid_var="${tree}_pid"
  if wait "${!pid_var}"; then
    echo "== $tree: passed"
  else
    echo "== $tree: FAILED"
    failed+=("$tree")
  fi
  grep -E '^== |tests passed|Total Test time' "build-logs/$tree.log" | sed "s/^/   $tree: /"
done

for tree in "${failed[@]}"; do
  echo
  echo "======== build-logs/$tree.log ========"
  cat "build-logs/$tree.log"
done
# times runs in this shell (in a command substitution it would count only that subshell's children).
times >build-logs/times.txt
cpu=$(tail -n 1 build-logs/times.txt)
echo "== all: $SECONDS s on $jobs cores (CPU of every tree, user and sys: $cpu)"
echo "   load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
((${#failed[@]} == 0))
