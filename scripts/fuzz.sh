#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang (build-fuzz/) and runs every one of them for
# FUZZ_SECONDS seconds, all at once, each from a copy of its seed corpus and its kept crash
# inputs. The machine's cores (JOBS) are shared out: each harness runs JOBS / harnesses workers
# (libFuzzer's -fork), the cores left over go to the slowest harnesses. Prints per harness the
# workers, the executions and the crashes; exits non-zero when any harness crashed.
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

# Workers per harness. The slowest harnesses (executions a second, measured) come first for the
# cores left over.
slow_first=(music_box prefs template level config sound script)
declare -A workers
base=$(( jobs / ${#harnesses[@]} )); [ "$base" -ge 1 ] || base=1
left=$(( jobs - base * ${#harnesses[@]} ))
for n in "${harnesses[@]}"; do workers[$n]=$base; done
for n in "${slow_first[@]}" "${harnesses[@]}"; do
  [ "$left" -gt 0 ] || break
  [ -n "${workers[$n]:-}" ] || continue
  workers[$n]=$(( workers[$n] + 1 )); left=$(( left - 1 ))
done

pids=()
for n in "${harnesses[@]}"; do
  mkdir -p "$out/corpus/$n" "$out/crashes/$n"
  cp -n "$root/tests/fuzz/corpus/$n/"* "$out/corpus/$n/" 2>/dev/null || true
  # Kept crash inputs seed the run too: the fix must hold under mutation of them.
  cp -n "$root/tests/fuzz/crashes/$n/"* "$out/corpus/$n/" 2>/dev/null || true
  # Inputs up to twice the largest seed (at least 4 KiB): a seed is never cut short.
  largest=$(find "$root/tests/fuzz/corpus/$n" -type f -printf '%s\n' | sort -n | tail -1)
  max_len=$(( 2 * ${largest:-0} )); [ "$max_len" -ge 4096 ] || max_len=4096
  fork=()
  [ "${workers[$n]}" -le 1 ] || fork=(-fork="${workers[$n]}")
  ( cd "$out/crashes/$n" &&
    ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$out/fuzz_$n" "${fork[@]}" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 -timeout=10 \
      -max_len="$max_len" -artifact_prefix="$out/crashes/$n/" "$out/corpus/$n" >"$out/fuzz_$n.log" 2>&1 ) &
  pids+=($!)
done
status=0
for p in "${pids[@]}"; do wait "$p" || status=1; done
printf '%-10s %8s %14s %8s\n' harness workers executions crashes
for n in "${harnesses[@]}"; do
  log="$out/fuzz_$n.log"
  if [ "${workers[$n]}" -le 1 ]; then
    execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)
  else
    # -fork: the parent's status lines count the executions of every worker ("#N: cov: ...").
    execs=$(grep -o '^#[0-9]*: cov:' "$log" | grep -o '[0-9]*' | tail -1 || true)
  fi
  crashes=$(find "$out/crashes/$n" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  printf '%-10s %8s %14s %8s\n' "$n" "${workers[$n]}" "${execs:-?}" "$crashes"
  [ "$crashes" -eq 0 ] || status=1
done
exit $status
