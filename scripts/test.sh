#!/usr/bin/env bash
# Installs what is missing, then builds and tests these trees:
#   build-asan/  the address and undefined-behaviour sanitizers, every test that opens no
#                window and the window tests labelled "gui-asan" (scripts/test-sanitized.sh);
#                --no-asan leaves this tree out, for a quicker local run
#   build/       everything, plain (RelWithDebInfo): the whole suite. Every file is compiled
#                alone, so a missing include fails here. The test programs' own code is
#                compiled in batches (TLV_TEST_UNITY) at -O0 -g1 (TLV_TEST_FLAGS); the libraries
#                under test and the programs keep -O2, with line tables only (TLV_LINE_TABLES).
#                Each test program runs as a few shards (TLV_TEST_SHARDED).
#   build-tsan/  the threaded tests with the thread sanitizer
# The trees are built and tested one after another, each on every core: work of two trees at
# once (compilers of three trees, or one tree's tests beside the next one's build) slowed each
# other so much that the same run cost twice the processor time.
# Window tests take a virtual display each (scripts/with-display.sh), so they run side by side.
# Each tree's output goes to build-logs/<tree>.log, with every phase's wall and CPU time; a
# failed tree's log is printed whole at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
trees=(asan plain tsan)
case "${1:-}" in
  --no-asan) trees=(plain tsan) ;;
  "") ;;
  *) echo "usage: $0 [--no-asan]" >&2; exit 2 ;;
esac
bash scripts/install-deps.sh
export TLV_SKIP_DEPS=1
jobs="$(nproc)"
export TLV_JOBS="$jobs"
mkdir -p build-logs

# Each phase reports its wall time and the CPU time of everything it ran.
phase() {
  local label=$1
  shift
  local TIMEFORMAT="== $label: %0R s (CPU %0U s user + %0S s sys)"
  time "$@"
}

plain_build() {
  echo "== cores: $(nproc), $jobs jobs"
  # Tests and benchmarks named: run.sh and install.sh leave them out of a build/ they
  # configure where their packages are missing.
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTLV_BUILD_TESTS=ON -DTLV_BUILD_BENCH=ON \
    -DTLV_LINE_TABLES=ON -DTLV_TEST_UNITY=ON -DTLV_TEST_SHARDED=ON "-DTLV_TEST_FLAGS=-O0;-g1"
  phase "build" cmake --build build -j"$jobs"
}
plain_test() {
  (cd build && phase "the whole suite" ctest --output-on-failure --timeout 600 -j"$jobs")
}
build_tree() {
  case "$1" in
    plain) plain_build ;;
    *) bash scripts/test-sanitized.sh "--$1" --build ;;
  esac
}
test_tree() {
  case "$1" in
    plain) plain_test ;;
    *) bash scripts/test-sanitized.sh "--$1" --test ;;
  esac
}

# nproc counts the cores this run may use (taskset narrows them), --all those of the machine.
echo "== cores: $jobs (of $(nproc --all) on this machine)"
echo "== load at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
# A tree whose build failed runs no tests; its status is its build's.
declare -A status=()
for tree in "${trees[@]}"; do
  status[$tree]=0
  echo "== $tree: building and testing (build-logs/$tree.log)"
  {
    build_tree "$tree" && test_tree "$tree"
  } >"build-logs/$tree.log" 2>&1 || status[$tree]=1
done

failed=()
for tree in "${trees[@]}"; do
  if ((status[$tree] == 0)); then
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
