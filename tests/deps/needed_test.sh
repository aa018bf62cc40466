#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The shared libraries the build's programs need (NEEDED of their dynamic section) are those
# they use:
#   - the installed programs (the game, the level tool) have no direct dependency they do not
#     use (ldd -u: a library linked but never called, as SDL2_ttf and SDL2_image once were);
#   - no program of the build needs SDL2_ttf or SDL2_image, and only those that use the big
#     numbers need GMP.
# A sanitizer build links every library it is given (no --as-needed), so it shows every library
# the build asks for. Prints the game's NEEDED list.
# Usage: needed_test.sh BUILD_DIR "INSTALLED PROGRAMS" "PROGRAMS THAT USE GMP"
set -euo pipefail
build=$1
read -ra installed <<<"$2"
read -ra gmp_users <<<"$3"
fail=0
needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }
words() { tr '\n' ' ' | sed 's/ *$//'; }

for name in "${installed[@]}"; do
  unused=$({ ldd -u -r "$build/$name" 2>&1 || true; } | sed -n 's@^[[:space:]]*/@/@p' | xargs -r -n1 basename | words)
  if [ -n "$unused" ]; then
    echo "FAIL: $name links libraries it never calls: $unused (link what the code uses, not a pkg-config closure)" >&2
    fail=1
  fi
done

checked=0
for f in "$build"/*; do
  [ -f "$f" ] && [ -x "$f" ] || continue
  [ "$(head -c 4 "$f" | od -An -tx1 | tr -d ' ')" = 7f454c46 ] || continue
  name=$(basename "$f")
  checked=$((checked + 1))
  libs=$(needed "$f")
  if grep -E '^libSDL2_(ttf|image)' <<<"$libs" >/dev/null; then
    echo "FAIL: $name needs $(grep -E '^libSDL2_(ttf|image)' <<<"$libs" | words)" >&2
    fail=1
  fi
  if grep -E '^libgmp' <<<"$libs" >/dev/null && [[ " ${gmp_users[*]} " != *" $name "* ]]; then
    echo "FAIL: $name needs GMP ($(grep -E '^libgmp' <<<"$libs" | words)) but does not use the big numbers" >&2
    fail=1
  fi
done
[ "$checked" -gt 0 ] || { echo "FAIL: no program in $build" >&2; exit 1; }
for name in "${gmp_users[@]}"; do
  [ -e "$build/$name" ] || continue
  needed "$build/$name" | grep -E '^libgmp' >/dev/null || { echo "FAIL: $name uses the big numbers but needs no GMP: the check cannot see GMP" >&2; fail=1; }
done
[ "$fail" = 0 ] || exit 1
echo "NEEDED of ${installed[0]}: $(needed "$build/${installed[0]}" | words)"
