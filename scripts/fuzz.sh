#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer harnesses with clang (build-fuzz/) and runs every one of them for
# FUZZ_SECONDS seconds, each from a copy of its seed corpus and its kept crash inputs. The
# machine's cores (JOBS) are shared out: with a core for each, every harness runs at once with
# JOBS / harnesses workers (libFuzzer's -fork) and the cores left over go to the slowest ones;
# with fewer, they run in waves of JOBS. Prints per harness the workers, the executions and the
# crashes; exits non-zero when any harness crashed. A third argument (FUZZ_ONLY: names, spaces
# between) runs only those harnesses.
set -euo pipefail
seconds=${1:-60}
jobs=${2:-6}
only=" ${3:-} "
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build-fuzz"
cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCOGSONG_TESTS=OFF -DCOGSONG_FUZZ=ON >/dev/null
harnesses=()
for f in "$root"/tests/fuzz/*_fuzz.cpp; do
  n=$(basename "$f" _fuzz.cpp)
  [ "$only" = "  " ] || [[ "$only" == *" $n "* ]] || continue
  harnesses+=("$n")
done
[ "${#harnesses[@]}" -gt 0 ] || { echo "fuzz.sh: no harness named${only% }" >&2; exit 2; }
targets=()
for n in "${harnesses[@]}"; do targets+=("fuzz_$n"); done
cmake --build "$out" -j "$jobs" --target "${targets[@]}"

# Workers per harness. With at least as many cores as harnesses, all run at once and the cores
# left over go to the slowest harnesses (executions a second, measured; the newer ones last),
# which come first here; with fewer cores, the harnesses run in waves of JOBS, one worker each,
# so that no more than JOBS cores are ever busy (the run then takes FUZZ_SECONDS per wave).
slow_first=(music_box prefs template level config sound script wav levels_tool output command_line)
declare -A workers
base=$(( jobs / ${#harnesses[@]} )); [ "$base" -ge 1 ] || base=1
left=$(( jobs - base * ${#harnesses[@]} )); [ "$left" -ge 0 ] || left=0
for n in "${harnesses[@]}"; do workers[$n]=$base; done
for n in "${slow_first[@]}" "${harnesses[@]}"; do
  [ "$left" -gt 0 ] || break
  [ -n "${workers[$n]:-}" ] || continue
  workers[$n]=$(( workers[$n] + 1 )); left=$(( left - 1 ))
done
wave=$(( jobs < ${#harnesses[@]} ? jobs : ${#harnesses[@]} )); [ "$wave" -ge 1 ] || wave=1

# Inputs up to 1 MiB and a little more: the bound of every data file and of the preference store,
# so that a store at its bound, a file just past it and lists nested 500,000 deep are all tried.
max_len=$(( 1024 * 1024 + 64 ))
status=0
pids=()
for n in "${harnesses[@]}"; do
  mkdir -p "$out/corpus/$n" "$out/crashes/$n"
  cp -n "$root/tests/fuzz/corpus/$n/"* "$out/corpus/$n/" 2>/dev/null || true
  # Kept crash inputs seed the run too: the fix must hold under mutation of them.
  cp -n "$root/tests/fuzz/crashes/$n/"* "$out/corpus/$n/" 2>/dev/null || true
  fork=()
  [ "${workers[$n]}" -le 1 ] || fork=(-fork="${workers[$n]}")
  # -close_fd_mask=1: what a harness prints on standard output (the help of a command line) is
  # not kept.
  ( cd "$out/crashes/$n" &&
    ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$out/fuzz_$n" "${fork[@]}" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 -timeout=10 \
      -close_fd_mask=1 -max_len="$max_len" -artifact_prefix="$out/crashes/$n/" "$out/corpus/$n" >"$out/fuzz_$n.log" 2>&1 ) &
  pids+=($!)
  if [ "${#pids[@]}" -ge "$wave" ]; then
    for p in "${pids[@]}"; do wait "$p" || status=1; done
    pids=()
  fi
done
for p in "${pids[@]}"; do wait "$p" || status=1; done
printf '%-13s %8s %14s %8s\n' harness workers executions crashes
for n in "${harnesses[@]}"; do
  log="$out/fuzz_$n.log"
  if [ "${workers[$n]}" -le 1 ]; then
    execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)
  else
    # -fork: the parent's status lines count the executions of every worker ("#N: cov: ...").
    execs=$(grep -o '^#[0-9]*: cov:' "$log" | grep -o '[0-9]*' | tail -1 || true)
  fi
  crashes=$(find "$out/crashes/$n" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  printf '%-13s %8s %14s %8s\n' "$n" "${workers[$n]}" "${execs:-?}" "$crashes"
  [ "$crashes" -eq 0 ] || status=1
done
exit $status
