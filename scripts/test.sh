#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer in build/asan and runs every test through CTest;
# then builds the thread tests (programs marked THREADS in tests/) with
# ThreadSanitizer in build/tsan and runs them. Arguments go to both ctest runs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

build="$top/build/asan"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DTARVEL_SANITIZE=ON -DTARVEL_WERROR=ON -DTARVEL_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS="suppressions=$top/scripts/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 "$@"

build="$top/build/tsan"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DTARVEL_TSAN=ON -DTARVEL_BENCH=OFF >/dev/null
cmake --build "$build" --target thread_tests -j "$jobs"
TSAN_OPTIONS="suppressions=$top/scripts/tsan.supp:halt_on_error=1:second_deadlock_stack=1" \
  ctest --test-dir "$build" -L threads --output-on-failure -j "$jobs" --timeout 600 "$@"
