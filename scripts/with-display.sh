#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command with a display: the one there is, else a virtual one (xvfb-run), else none (the
# window tests then report themselves skipped). The test runner starts the window tests with it.
set -euo pipefail
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] || ! command -v xvfb-run >/dev/null 2>&1; then
  exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
