#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts the game in a window. Without a display there is no window to open: the first level is
# played headless instead, its picture saved, and the script says where (exit status 0).
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${COGSONG_BIN:-./build/cogsong}"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin" "$@"
fi
echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set): playing the first level headless instead."
# A scratch data folder: the first level shows, and the player's saves stay as they are.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/cogsong-play.XXXXXX")
shot="$scratch/cogsong-level1.png"
"$bin" --headless --frames 120 --data-dir "$scratch/data" --screenshot "$shot" "$@"
echo "Screenshot of the first level: $shot"
echo "Run 'make play' on a desktop (or under xvfb-run) for a window."
