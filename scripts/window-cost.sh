#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the real window costs: runs build/cogsong in a window under xvfb-run for 10 s in each of
# five phases and reads the process's CPU time, threads and peak memory from /proc.
#
#   idle         level 1 (only the Start gear turns)
#   turning      bench/data/turning_8x8.json, an 8 x 8 board whose gears turn
#   paused       level 1 with the window hidden (unmapped with xdotool: the window's real
#                hide notice, which pauses the game)
#   big_idle     bench/data/idle_64x64.json, a 64 x 64 board of Blocks where only the Start turns
#   big_turning  bench/data/turning_64x64.json, a 64 x 64 board whose gears all turn
#
# Per phase it prints the frames run, drawn and presented in the 10 s (the window driver
# reports them on SIGUSR1), the threads, the peak RSS and the CPU seconds; the last line is
#   idle_cpu_s=X turning_cpu_s=Y paused_cpu_s=Z big_idle_cpu_s=A big_turning_cpu_s=B big_turning_fps=F
# in CPU seconds per 10 s, and frames run per second for F. Build first (make build). Needs xvfb-run and xdotool (scripts/deps.sh).
#
# Usage: scripts/window-cost.sh [seconds per phase, default 10] [extra game flags...]
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${COGSONG_COST_INNER:-}" ]; then
  [ -x build/cogsong ] || { echo "build/cogsong is missing: run make build first" >&2; exit 1; }
  command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (scripts/deps.sh installs it)" >&2; exit 1; }
  command -v xdotool >/dev/null || { echo "xdotool is missing (scripts/deps.sh installs it)" >&2; exit 1; }
  export COGSONG_COST_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

SECONDS_PER_PHASE="${1:-10}"
shift || true
WARMUP=2
TICKS=$(getconf CLK_TCK)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
status_field() { awk -v k="$2:" '$1 == k {print $2}' "/proc/$1/status"; }
now() { date +%s.%N; }

# The last "Window:" line of the game's log (an info line: it goes to cogsong.log in the data
# folder): frames run, drawn and presented since the start.
window_counts() {
  local line
  line=$(grep -a 'Window: ' "$1" 2>/dev/null | tail -n 1 || true)
  if [ -z "$line" ]; then echo "? ? ?"; return; fi
  echo "$line" | sed -E 's/.*Window: ([0-9]+) frames, ([0-9]+) drawn, ([0-9]+) presented.*/\1 \2 \3/'
}
ask_counts() {
  local before i
  before=$(grep -ac 'Window: ' "$2" 2>/dev/null || true)
  kill -USR1 "$1" 2>/dev/null || true
  # The answer comes at the next frame; a busy game may take a while.
  for i in $(seq 1 30); do
    sleep 0.1
    [ "$(grep -ac 'Window: ' "$2" 2>/dev/null || true)" != "$before" ] && break
  done
  window_counts "$2"
}
diff_counts() {
  local -a a=($1) b=($2)
  if [ "${a[0]}" = "?" ] || [ "${b[0]}" = "?" ]; then echo "frames=? drawn=? presented=?"; return; fi
  echo "frames=$((b[0] - a[0])) drawn=$((b[1] - a[1])) presented=$((b[2] - a[2]))"
}
frames_between() {
  local -a a=($1) b=($2)
  if [ "${a[0]}" = "?" ] || [ "${b[0]}" = "?" ]; then echo "?"; return; fi
  echo "$((b[0] - a[0]))"
}

# run_phase NAME PAUSE(0|1) game flags... ; sets PHASE_CPU and PHASE_FPS (frames run per second)
run_phase() {
  local name=$1 pause=$2
  shift 2
  local log="$WORK/$name.log" data="$WORK/$name-data"
  mkdir -p "$data"
  # A board of bench/data is played as level 1: as by a player who has made a move before, so
  # that level 1's first-time hint (a search of the whole board) is no part of the measure.
  case " $* " in *" --level-file "*) echo '{"first_hint": 1}' >"$data/prefs.json" ;; esac
  ./build/cogsong --data-dir "$data" "$@" >"$log" 2>&1 &
  local pid=$!
  # A 64 x 64 board records its pictures over its first seconds.
  case "$name" in big_*) sleep $((WARMUP * 2)) ;; *) sleep "$WARMUP" ;; esac
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "$name: the game did not start:" >&2
    cat "$log" >&2
    exit 1
  fi
  if [ "$pause" = 1 ]; then
    local wid
    wid=$(xdotool search --sync --pid "$pid" --name Cogsong | head -n 1)
    xdotool windowunmap --sync "$wid"
    sleep 1
  fi
  local c0 c1 t0 t1 n0 n1
  n0=$(ask_counts "$pid" "$data/cogsong.log")
  c0=$(cpu_ticks "$pid")
  t0=$(now)
  sleep "$SECONDS_PER_PHASE"
  c1=$(cpu_ticks "$pid")
  t1=$(now)
  n1=$(ask_counts "$pid" "$data/cogsong.log")
  local threads rss
  threads=$(status_field "$pid" Threads)
  rss=$(status_field "$pid" VmHWM)
  kill -TERM "$pid"
  # A quit that does not come within 5 s (a search the quit waits for) is cut short.
  local i
  for i in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "$name: the game did not quit within 5 s of SIGTERM; killed" >&2
    kill -KILL "$pid" 2>/dev/null || true
  fi
  wait "$pid" || true
  PHASE_CPU=$(awk -v d="$((c1 - c0))" -v hz="$TICKS" -v t0="$t0" -v t1="$t1" \
    'BEGIN { printf "%.2f", d / hz * 10 / (t1 - t0) }')
  local frames
  frames=$(frames_between "$n0" "$n1")
  if [ "$frames" = "?" ]; then
    PHASE_FPS="?"
  else
    # The counts are asked for just before the first CPU reading and just after the second:
    # their span is that of the readings (within the wait for each answer).
    PHASE_FPS=$(awk -v f="$frames" -v t0="$t0" -v t1="$t1" 'BEGIN { printf "%.1f", f / (t1 - t0) }')
  fi
  echo "$name: $(diff_counts "$n0" "$n1") fps=$PHASE_FPS threads=$threads peak_rss_mb=$((rss / 1024)) cpu_s_per_10s=$PHASE_CPU"
}

run_phase idle 0 "$@"
IDLE=$PHASE_CPU
run_phase turning 0 --level-file bench/data/turning_8x8.json "$@"
TURNING=$PHASE_CPU
run_phase paused 1 "$@"
PAUSED=$PHASE_CPU
run_phase big_idle 0 --level-file bench/data/idle_64x64.json "$@"
BIG_IDLE=$PHASE_CPU
run_phase big_turning 0 --level-file bench/data/turning_64x64.json "$@"
BIG_TURNING=$PHASE_CPU
BIG_TURNING_FPS=$PHASE_FPS
echo "idle_cpu_s=$IDLE turning_cpu_s=$TURNING paused_cpu_s=$PAUSED big_idle_cpu_s=$BIG_IDLE big_turning_cpu_s=$BIG_TURNING big_turning_fps=$BIG_TURNING_FPS"
