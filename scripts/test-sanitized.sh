#!/usr/bin/env bash
# Builds tests with the sanitizers and runs them; any sanitizer report fails the run.
#   build-asan/  address + undefined-behaviour sanitizers (undefined behaviour halts like a
#                memory error, leaks of our own code fail): every test that opens no window.
#   build-tsan/  thread sanitizer: the tests that run threads of their own.
# --tsan runs only the thread-sanitizer half (what CI runs: the address-sanitizer build of
# every test takes longer than CI's time allows).
# With --all, build-asan takes every test, the window tests too (they take the virtual display
# one at a time and run several times slower under the sanitizers).
# scripts/test.sh runs this after the plain suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

all=0
asan=1
[ "${1:-}" = "--all" ] && all=1
[ "${1:-}" = "--tsan" ] && asan=0
jobs="$(nproc)"
display=(xvfb-run -a -s "-screen 0 1600x1200x24")

# Test executables whose tests open no window (ctest label "unit").
unit_targets=(core_tests platform_tests filter_interface_tests filters_tests ipmhost_tests)
# Executables with threaded tests, and those tests (ctest names, a regular expression).
tsan_targets=(filter_interface_tests ipmhost_tests filter_host_tests tlv_preview_tests)
tsan_tests='^(MaskEngineThreads|AddImage|EnsureImageMemory|LoadImagePixels|LoadProgress|RemoveImage|SelectImage|IPMFilterObject|IPMFilterBuffer|FilterThreadManager|FilterThreadManagerSets|PreviewWorkerMemory|MidFill|ImageBufferSet|NotificationEvent|PreviewBuffer)\.'

seconds() { date +%s; }
report() { echo "== $1: $(($(seconds) - $2)) s"; }

export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# The toolkit's libraries keep process-lifetime caches that the leak checker would report;
# leaks of our own code still fail.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
# Reports inside the toolkit's own libraries (not built with the sanitizer) are suppressed
# there; ours still fail the run.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/IPMHost/tsan.supp"

if ((asan)); then
  t=$(seconds)
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTLV_SANITIZE=ON -DTLV_BUILD_BENCH=OFF
  if ((all)); then
    cmake --build build-asan -j"$jobs"
  else
    cmake --build build-asan -j"$jobs" --target "${unit_targets[@]}"
  fi
  report "build-asan" "$t"

  t=$(seconds)
  label=(-L unit)
  ((all)) && label=()
  (cd build-asan && "${display[@]}" ctest "${label[@]}" --output-on-failure --timeout 900 -j"$jobs")
  report "tests under ASan+UBSan" "$t"
fi

t=$(seconds)
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTLV_TSAN=ON -DTLV_BUILD_BENCH=OFF
cmake --build build-tsan -j"$jobs" --target "${tsan_targets[@]}"
report "build-tsan" "$t"

t=$(seconds)
(cd build-tsan && "${display[@]}" ctest -R "$tsan_tests" --output-on-failure --timeout 900 -j"$jobs")
report "threaded tests under TSan" "$t"
