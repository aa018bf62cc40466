#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages a target needs, when any is missing:
#   deps.sh SET...          install what is missing of the named sets
#   deps.sh --list SET...   print the packages of the sets, one a line, and install nothing
# Each set holds what its target needs on top of building, so a plain build installs no test or
# packaging tool:
#   build        compile and link the game and the level tool, compile the catalogues and translate
#                the menu entry and the metadata (msgfmt, and appstream's rules for it) (make build,
#                levels, install, pot)
#   play         build, and the fonts the game draws its text with: DejaVu Sans, and a Japanese one
#                (make play)
#   test         play, and what the tests run: GoogleTest, a CJK font, a virtual display, the
#                validators of the menu entry, the metadata and the manual page, an SVG renderer,
#                jq for the template's check (make test, mutate)
#   tsan         build, and GoogleTest (make tsan)
#   bench        play, and Google Benchmark (make bench)
#   deb          test (the package's build runs the tests), debhelper and lintian (make deb)
#   fuzz         build, clang and the compiler runtime with libFuzzer of that clang (make fuzz)
#   mutate       test, and Python (make mutate)
#   window-cost  play, a virtual display and xdotool (scripts/window-cost.sh)
# The package's Build-Depends (debian/control) are the build set, and the test set (the rest of
# it) under <!nocheck>; tests/deps checks both against what the configuration finds.
set -euo pipefail

build=(build-essential cmake pkg-config libsdl2-dev libsdl2-mixer-dev libcairo2-dev libpixman-1-dev libfontconfig-dev
       libpango1.0-dev nlohmann-json3-dev libcli11-dev libgmp-dev libx11-dev libxext-dev gettext appstream)
play=("${build[@]}" fonts-dejavu-core fonts-ipafont-gothic)
test=("${play[@]}" libgtest-dev fonts-wqy-microhei xvfb xauth desktop-file-utils groff-base librsvg2-bin jq)
tsan=("${build[@]}" libgtest-dev)
bench=("${play[@]}" libbenchmark-dev)
deb=("${test[@]}" debhelper dpkg-dev lintian)
fuzz=("${build[@]}" clang)
mutate=("${test[@]}" python3)
window_cost=("${play[@]}" xvfb xauth xdotool)

list=0
if [ "${1:-}" = "--list" ]; then
  list=1
  shift
fi
[ $# -gt 0 ] || set -- build
pkgs=()
for set in "$@"; do
  case "$set" in
    build | play | test | tsan | bench | deb | fuzz | mutate) ;;
    window-cost) set=window_cost ;;
    *)
      echo "deps.sh: unknown set '$set' (build, play, test, tsan, bench, deb, fuzz, mutate, window-cost)" >&2
      exit 2
      ;;
  esac
  declare -n members="$set"
  pkgs+=("${members[@]}")
  unset -n members
done
if [ "$list" = 1 ]; then
  printf '%s\n' "${pkgs[@]}" | awk '!seen[$0]++'
  exit 0
fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# Several builds may install at once: wait for the other's dpkg lock instead of failing.
apt=($SUDO apt-get -o DPkg::Lock::Timeout=600 -q)
updated=0
install_missing() {
  local missing=()
  for p in "$@"; do installed "$p" || missing+=("$p"); done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "Installing: ${missing[*]}"
  if [ "$updated" = 0 ]; then
    "${apt[@]}" update
    updated=1
  fi
  "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
}
install_missing "${pkgs[@]}"

# The fuzz build's clang needs its own compiler runtime (the sanitizers and libFuzzer): the
# package of that clang's version, whatever the Debian release calls it.
for set in "$@"; do
  [ "$set" = fuzz ] || continue
  if [ ! -f "$(clang -print-runtime-dir)/libclang_rt.fuzzer-$(uname -m).a" ]; then
    v=$(clang -dumpversion | cut -d. -f1)
    rt=""
    for candidate in "libclang-rt-$v-dev" "libclang-common-$v-dev"; do
      if apt-cache show "$candidate" >/dev/null 2>&1; then
        rt=$candidate
        break
      fi
    done
    [ -n "$rt" ] || { echo "deps.sh: no package of clang $v's runtime (libclang-rt-$v-dev) is known to apt" >&2; exit 1; }
    install_missing "$rt"
  fi
done
