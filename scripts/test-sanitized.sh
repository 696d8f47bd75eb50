#!/usr/bin/env bash
# Builds the tests with the sanitizers and runs them; any sanitizer report fails the run.
#   build-asan/  address + undefined-behaviour sanitizers (undefined behaviour halts like a
#                memory error, leaks of our own code fail): every test that opens no window,
#                and the window tests whose code is pointer work (label "gui-asan": the
#                preview, the filter host, the real program end to end). The other window
#                tests drive controls through the toolkit; each costs a sanitized toolkit
#                start, so they run in the plain suite only.
#   build-tsan/  thread sanitizer: the tests that run threads of their own.
# With --asan or --tsan only that half runs (both by default); with --build or --test only
# that step (both by default). TLV_JOBS sets how many compilers and tests run at once (all cores
# by default). scripts/test.sh builds and tests each tree in turn.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -n "${TLV_SKIP_DEPS:-}" ] || bash scripts/install-deps.sh

asan=1
tsan=1
build=1
run=1
for arg in "$@"; do
  case "$arg" in
    --asan) tsan=0 ;;
    --tsan) asan=0 ;;
    --build) run=0 ;;
    --test) build=0 ;;
    *) echo "usage: $0 [--asan|--tsan] [--build|--test]" >&2; exit 2 ;;
  esac
done
jobs="${TLV_JOBS:-$(nproc)}"
echo "== cores: $(nproc), $jobs jobs"

# Executables with threaded tests, and the suites of those tests; the render service's check
# of the prepare without the preview runs on one thread and takes 100 s here. Each program
# runs as a few shards (TLV_TEST_SHARDED) that take only these suites (gtest's filter).
tsan_targets=(e2e_tests platform_tests core_tests filter_interface_tests ipmhost_tests ipmhost_points_tests filter_host_unit_tests tlv_preview_unit_tests)
# The suites themselves: tests/tsan-suites.txt (the tree's test programs are built of the files
# that hold them).
mapfile -t tsan_suites < <(grep -E '^[A-Za-z0-9_]+$' tests/tsan-suites.txt)
tsan_skip='FullSizeRenderServiceTest.PreparingWithoutThePreviewGivesThePreviewsBytes'
tsan_filter=""
for suite in "${tsan_suites[@]}"; do
  # A suite's own tests, and those of its parameterised form (Suite/Instance.Test/Parameter).
  tsan_filter+="${tsan_filter:+:}$suite.*:$suite/*"
done
tsan_filter+="-$tsan_skip"

# Fails when a suite named above has no test in the programs named above: a renamed suite or a
# moved test file would otherwise drop out of the thread sanitizer's run unseen.
check_tsan_suites() {
  local found="" target program
  for target in "${tsan_targets[@]}"; do
    program=$(find build-tsan/tests -type f -name "$target" -perm -u+x | head -n 1)
    found+=$(bash scripts/with-display.sh "$program" --gtest_list_tests "--gtest_filter=$tsan_filter" |
      sed -n 's/^\([^ ][^.]*\)\..*/\1/p')
    found+=$'\n'
  done
  local missing=0 suite
  for suite in "${tsan_suites[@]}"; do
    if ! grep -qxE "$suite(/.*)?" <<<"$found"; then
      echo "no test of suite $suite in ${tsan_targets[*]}" >&2
      missing=1
    fi
  done
  return "$missing"
}

# Each phase reports its wall time and the CPU time of everything it ran.
phase() {
  local label=$1
  shift
  local TIMEFORMAT="== $label: %0R s (CPU %0U s user + %0S s sys)"
  time "$@"
}

# The toolkit's libraries keep process-lifetime caches that the leak checker would report;
# leaks of our own code still fail.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
# Undefined behaviour traps (CMakeLists.txt): handle_sigill makes the address sanitizer print
# the trap's stack, whose top frame is the line that did it.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:handle_sigill=1"
# Reports inside the toolkit's own libraries (not built with the sanitizer) are suppressed
# there; ours still fail the run.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/IPMHost/tsan.supp"

# Window tests take a virtual display each (scripts/with-display.sh), so every ctest below
# runs as many tests at once as it has jobs.
if ((asan && build)); then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTLV_SANITIZE=ON -DTLV_BUILD_BENCH=OFF
  phase "build-asan" cmake --build build-asan -j"$jobs" --target asan_tests
fi
if ((asan && run)); then
  # Each test program runs as a few shards here (cmake/TlvHelpers.cmake), the longest first.
  (cd build-asan && phase "tests under ASan+UBSan" ctest -L '^(unit|gui-asan)$' --output-on-failure -j"$jobs")
fi

if ((tsan && build)); then
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTLV_TSAN=ON -DTLV_BUILD_BENCH=OFF \
    -DTLV_TEST_SHARDED=ON
  phase "build-tsan" cmake --build build-tsan -j"$jobs" --target "${tsan_targets[@]}"
fi
if ((tsan && run)); then
  check_tsan_suites
  targets=$(IFS='|'; echo "${tsan_targets[*]}")
  (cd build-tsan && GTEST_FILTER="$tsan_filter" phase "threaded tests under TSan" \
    ctest -R "^($targets)\.shard" --output-on-failure -j"$jobs")
fi
