#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang (build-fuzz/) and runs every one of them for
# FUZZ_SECONDS seconds, all at once, each from a copy of its seed corpus. Prints per harness the
# executions and the crashes; exits non-zero when any harness crashed.
set -euo pipefail
seconds=${1:-60}
jobs=${2:-6}
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build-fuzz"
cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCOGSONG_TESTS=OFF -DCOGSONG_FUZZ=ON >/dev/null
harnesses=()
for f in "$root"/tests/fuzz/*_fuzz.cpp; do n=$(basename "$f" _fuzz.cpp); harnesses+=("$n"); done
targets=()
for n in "${harnesses[@]}"; do targets+=("fuzz_$n"); done
cmake --build "$out" -j "$jobs" --target "${targets[@]}"
pids=()
for n in "${harnesses[@]}"; do
  mkdir -p "$out/corpus/$n" "$out/crashes/$n"
  cp -n "$root/tests/fuzz/corpus/$n/"* "$out/corpus/$n/" 2>/dev/null || true
  # Kept crash inputs seed the run too: the fix must hold under mutation of them.
  cp -n "$root/tests/fuzz/crashes/$n/"* "$out/corpus/$n/" 2>/dev/null || true
  ( cd "$out/crashes/$n" &&
    ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$out/fuzz_$n" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 -timeout=10 -max_len=4096 \
      -artifact_prefix="$out/crashes/$n/" "$out/corpus/$n" >"$out/fuzz_$n.log" 2>&1 ) &
  pids+=($!)
done
status=0
for p in "${pids[@]}"; do wait "$p" || status=1; done
printf '%-10s %14s %8s\n' harness executions crashes
for n in "${harnesses[@]}"; do
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/fuzz_$n.log" | grep -o '[0-9]*$' | tail -1)
  crashes=$(find "$out/crashes/$n" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  printf '%-10s %14s %8s\n' "$n" "${execs:-?}" "$crashes"
  [ "$crashes" -eq 0 ] || status=1
done
exit $status
