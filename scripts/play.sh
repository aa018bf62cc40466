#!/usr/bin/env bash
# Starts the game in a window; without a display it runs under a virtual one (xvfb-run).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/cogsong "$@"
fi
echo "No display found: running under xvfb-run (the window is virtual)."
exec xvfb-run -a -s "-screen 0 1280x1024x24" ./build/cogsong "$@"
