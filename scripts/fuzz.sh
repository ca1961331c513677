#!/usr/bin/env bash
# Runs the fuzz targets one after another, each for the given seconds, at the
# lowest priority: scripts/fuzz.sh SECONDS [TARGET...] (all targets without names).
# Each starts from its kept corpus (tests/fuzz/<target>) and tests/data. Inputs
# that crash, hang or run out of memory go to tests/fuzz/<target>/found, which
# CTest replays; new inputs that reach more code are merged there too.
# Executions and findings of every run are appended to build/fuzz/fuzz.log,
# the log of each finding kept as build/fuzz/<target>.finding<n>.log.
# FUZZ_INSTANCE=n runs a second (third, ...) process of a target beside one
# already running, with a work folder and logs of its own.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:?usage: scripts/fuzz.sh SECONDS [TARGET...]}
shift
build="$top/build/fuzz"
"$top/scripts/deps.sh"
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVEL_FUZZ=ON \
  -DTARVEL_SANITIZE=ON -DTARVEL_GUI=OFF -DTARVEL_TESTS=OFF -DTARVEL_BENCH=OFF >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$top"/fuzz/*.cpp; do
    name=$(basename "$source" .cpp)
    [ "$name" = replay_main ] || targets+=("$name")
  done
fi
nice -n 19 cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"
# No allocation stacks and a small quarantine: the runs take 40% less time
# (most of it went to the allocator); replaying a finding under CTest gives the
# full report.
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:malloc_context_size=0:quarantine_size_mb=8
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
instance=${FUZZ_INSTANCE:+.$FUZZ_INSTANCE}
for name in "${targets[@]}"; do
  kept="$top/tests/fuzz/$name"
  work="$build/corpus/$name$instance"
  mkdir -p "$kept/found" "$work"
  # 8 KB inputs reach every part of the formats (a GIF's code table fills in
  # 6 KB). Without a limit libFuzzer raises its own toward the photos in
  # tests/data, and GIF runs then take four times as long for no new code.
  # A finding ends a run; the target runs again for the rest of its time,
  # so a busy machine's stalls (taken for hangs) do not end it early.
  runs=0 findings=0 status=0
  end=$((SECONDS + seconds))
  while [ $((end - SECONDS)) -gt 5 ] && [ "$findings" -lt 20 ]; do
    log="$build/$name$instance.last.log"
    status=0
    nice -n 19 "$build/fuzz/fuzz_$name" -timeout=2 -rss_limit_mb=2048 -max_len=8192 -max_total_time=$((end - SECONDS)) \
      -print_final_stats=1 -artifact_prefix="$kept/found/" "$work" "$kept" "$top/tests/data" \
      >"$log" 2>&1 || status=$?
    executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    runs=$((runs + ${executed:-0}))
    found=$(grep -c 'Test unit written to' "$log" || true)
    findings=$((findings + found))
    if [ "$found" -gt 0 ]; then cp "$log" "$build/$name$instance.finding$findings.log"; fi
    if [ "$status" -ne 0 ] && [ "$found" -eq 0 ]; then break; fi
  done
  # Keep the inputs of this run that reach code the kept corpus does not: a
  # merge into a copy of it adds just those, at its top level.
  base=$(mktemp -d)
  cp -r "$kept"/. "$base"/
  nice -n 19 "$build/fuzz/fuzz_$name" -merge=1 -timeout=2 -rss_limit_mb=2048 "$base" "$work" \
    >/dev/null 2>&1 || true
  for file in "$base"/*; do
    if [ -f "$file" ] && [ ! -e "$kept/$(basename "$file")" ]; then cp "$file" "$kept/found/"; fi
  done
  rm -rf "$base"
  echo "$(date -u +%FT%TZ) $name$instance seconds=$seconds executions=$runs findings=$findings exit=$status" |
    tee -a "$build/fuzz.log"
done
