#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Configures the project as a machine would that has only what building needs installed: the
# packages of deps.sh's build set and what they depend on. The find commands and pkg-config see
# a tree of links to the files of those packages only (as a cross build sees its sysroot), so
# every other package's headers, libraries, CMake package files and pkg-config files are out of
# sight. Then:
#   - the build set configures a build without tests, and does not configure one with tests (so
#     the tree hides what it should);
#   - without any one of its library packages, the build set does not configure (each is needed);
#   - debian/control's Build-Depends configure the package's build: without the ones for the
#     tests (<!nocheck>) a build without tests, with them a build with tests.
# Usage: configure_test.sh SOURCE_DIR [CMAKE]
set -euo pipefail
src=$(realpath "$1")
cmake=${2:-cmake}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
multiarch=$(gcc -print-multiarch)

# The installed packages the named ones need, through Depends and Pre-Depends (an alternative:
# the first that is installed; a virtual package: every installed package providing it), as
# names dpkg knows them by. A package of the list that is not installed is an error.
dpkg-query -W -f='${db:Status-Abbrev}\t${Package}\t${Provides}\t${Depends}, ${Pre-Depends}\t${binary:Package}\n' >"$work/db"
closure() {
  awk -v ROOTS="$*" -f - "$work/db" <<'EOF'
BEGIN { FS = "\t" }
$1 ~ /^ii/ {
  inst[$2] = $5; deps[$2] = $4
  n = split($3, pv, /, */)
  for (i = 1; i <= n; i++) { p = pv[i]; sub(/ .*/, "", p); if (p != "") prov[p] = prov[p] " " $2 }
}
END {
  nq = split(ROOTS, queue, " ")
  for (h = 1; h <= nq; h++) {
    x = queue[h]
    if (x in seen) continue
    seen[x] = 1
    if (!(x in inst) && !(x in prov)) { print "MISSING " x; continue }
    if (x in prov) { m = split(prov[x], ps, " "); for (j = 1; j <= m; j++) queue[++nq] = ps[j] }
    if (!(x in inst)) continue
    print inst[x]
    nc = split(deps[x], clauses, /, */)
    for (c = 1; c <= nc; c++) {
      na = split(clauses[c], alts, /\|/)
      for (a = 1; a <= na; a++) {
        alt = alts[a]; gsub(/\([^)]*\)/, "", alt); gsub(/[ \t]/, "", alt); sub(/:.*/, "", alt)
        if (alt == "") continue
        if ((alt in inst) || (alt in prov)) { queue[++nq] = alt; break }
      }
    }
  }
}
EOF
}

# The files of packages that a configuration can find: headers, libraries, CMake package files
# and pkg-config files (paths under /lib, /bin as under /usr, where a merged /usr has them).
found_files() {
  dpkg-query -L "$@" | grep -E '^/(usr/)?(bin|include|lib|lib64|share/pkgconfig|share/cmake|share/[^/]+/cmake)/' |
    sed -E 's@^/(bin|lib|lib64)/@/usr/\1/@' | sort -u
}

# configure NAME EXPECT PACKAGES -- CMAKE-ARGS: configures in a tree that holds the files of
# the packages' closure, less the files of the packages named in $HIDE; EXPECT is ok or fail.
configure() {
  local name=$1 expect=$2
  shift 2
  local pkgs=()
  while [ "$1" != "--" ]; do
    pkgs+=("$1")
    shift
  done
  shift
  local dir=$work/$name root=$work/$name/root
  mkdir -p "$root"
  closure "${pkgs[@]}" >"$dir/closure"
  if grep -q '^MISSING ' "$dir/closure"; then
    fail "$name: not installed: $(sed -n 's/^MISSING //p' "$dir/closure" | tr '\n' ' ')(bash scripts/deps.sh test installs them)"
  fi
  found_files $(cat "$dir/closure") >"$dir/files"
  if [ -n "${HIDE:-}" ]; then
    found_files $HIDE >"$dir/hidden"
    comm -23 "$dir/files" "$dir/hidden" >"$dir/files.left"
    mv "$dir/files.left" "$dir/files"
  fi
  # Links to files only (folders are made by --parents); some paths are folders or dangling.
  while IFS= read -r f; do [ -d "$f" ] || [ ! -e "$f" ] || printf '%s\0' "$f"; done <"$dir/files" |
    xargs -0 -r cp -s --parents -t "$root"
  local status=0
  env PKG_CONFIG_PATH= \
    PKG_CONFIG_LIBDIR="$root/usr/lib/$multiarch/pkgconfig:$root/usr/lib/pkgconfig:$root/usr/share/pkgconfig" \
    "$cmake" -S "$src" -B "$dir/build" -DCMAKE_FIND_ROOT_PATH="$root" -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY \
    -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY \
    -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER "$@" >"$dir/log" 2>&1 || status=$?
  if [ "$expect" = ok ] && [ "$status" != 0 ]; then
    cat "$dir/log" >&2
    echo "FAIL: $name: the configuration failed (above)" >"$dir/verdict"
  elif [ "$expect" = fail ] && [ "$status" = 0 ]; then
    echo "FAIL: $name" >"$dir/verdict"
  else
    echo ok >"$dir/verdict"
  fi
}

mapfile -t build < <(bash "$src/scripts/deps.sh" --list build)
[ ${#build[@]} -gt 0 ] || fail "deps.sh lists no build set"
# Build-Depends, without versions, architectures and profiles; the names under <!nocheck> apart.
deps_field=$(awk '/^Build-Depends:/ { on = 1; sub(/^Build-Depends:/, ""); print; next }
  on && /^[ \t]/ { print; next } { on = 0 }' "$src/debian/control" | tr '\n' ' ')
pkg_build=()
pkg_check=()
IFS=',' read -ra entries <<<"$deps_field"
for e in "${entries[@]}"; do
  name=$(sed -E 's/\([^)]*\)//g; s/\[[^]]*\]//g; s/<[^>]*>//g; s/:[a-z]+//; s/[[:space:]]//g' <<<"$e")
  [ -n "$name" ] || continue
  # debhelper-compat is a virtual package of debhelper.
  [ "$name" = debhelper-compat ] && name=debhelper
  if [[ $e == *'<!nocheck>'* ]]; then pkg_check+=("$name"); else pkg_build+=("$name"); fi
done
[ ${#pkg_build[@]} -gt 0 ] || fail "no Build-Depends in debian/control"

configure build ok "${build[@]}" -- -DCOGSONG_TESTS=OFF &
configure build-with-tests fail "${build[@]}" -- -DCOGSONG_TESTS=ON &
configure package-nocheck ok "${pkg_build[@]}" -- -DCOGSONG_TESTS=OFF &
configure package ok "${pkg_build[@]}" "${pkg_check[@]}" -- -DCOGSONG_TESTS=ON &
# Each library package of the build set (one that ships headers, CMake package files or pkg-config
# files), hidden in turn.
libs=()
for p in "${build[@]}"; do
  if dpkg-query -L "$p" | grep -E '^/usr/include/.+\.h(pp)?$|\.pc$|[Cc]onfig\.cmake$' >/dev/null; then
    libs+=("$p")
    HIDE=$p configure "without-$p" fail "${build[@]}" -- -DCOGSONG_TESTS=OFF &
  fi
done
wait
[ ${#libs[@]} -gt 0 ] || fail "no library package found in the build set"

failed=0
for v in "$work"/*/verdict; do
  name=$(basename "$(dirname "$v")")
  verdict=$(cat "$v")
  [ "$verdict" = ok ] && continue
  failed=1
  case "$name" in
    build-with-tests) echo "FAIL: a build with tests configured with the build set alone: the tree shows what it should hide" >&2 ;;
    without-*) echo "FAIL: the build configures without ${name#without-}: deps.sh's build set need not install it" >&2 ;;
    *) echo "$verdict" >&2 ;;
  esac
done
[ "$failed" = 0 ] || exit 1
echo "the build set configures (and nothing less: ${libs[*]} each needed); the package's Build-Depends configure its build"
