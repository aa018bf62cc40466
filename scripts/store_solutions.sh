#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Stores the solver's solution of every shipped level in tests/golden/solutions.json, the file
# the shipped-level test (ShippedLevelPlay) and the designer-data mutation run
# (scripts/mutate_designer_data.py) play through the game. Run it after a change of the levels;
# it needs the level tool: make levels (or give its path: store_solutions.sh build-test/cogsong-levels).
set -euo pipefail
cd "$(dirname "$0")/.."
tool=${1:-build/cogsong-levels}
[ -x "$tool" ] || { echo "$tool: no level tool there (make levels builds build/cogsong-levels)" >&2; exit 1; }
out=tests/golden/solutions.json
lines=$("$tool" solve --json --quiet assets/levels/[0-9]*.json)
if grep -q '"par": null' <<<"$lines"; then
  echo "a shipped level has no solution; cogsong-levels check assets/levels/database.json says why" >&2
  exit 1
fi
{
  echo '{'
  echo '  "about": "The solver'"'"'s solution of every shipped level, in play order: moves [fromX, fromY, toX, toY] in tiles (scripts/store_solutions.sh).",'
  echo '  "levels": ['
  sed -e 's#"file": "assets/levels/#"file": "#' -e 's/^/    /' -e '$!s/$/,/' <<<"$lines"
  echo '  ]'
  echo '}'
} >"$out.tmp"
mv "$out.tmp" "$out"
echo "wrote $out: $(wc -l <<<"$lines") levels"
