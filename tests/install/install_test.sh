#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs a build into a scratch DESTDIR, as a packager would, and plays the installed copy
# headless from folders that hold no game data of their own: from /, from a scratch folder
# with a decoy assets/, and after the installed tree has been moved elsewhere. Checks that
# every file is in its place, that the menu entry, the metadata and the manual page pass
# their validators, and that uninstalling leaves nothing behind.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR [CMAKE] [BINDIR]  (BINDIR: the programs' folder
# under the prefix, bin or games)
set -euo pipefail
build=$(realpath "$1")
src=$(realpath "$2")
cmake=${3:-cmake}
bindir=${4:-bin}
id=io.github.cogsong.Cogsong
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

dest=$work/dest
root=$dest/usr
DESTDIR=$dest "$cmake" --install "$build" --prefix /usr >"$work/install.log" || {
  cat "$work/install.log" >&2
  fail "cmake --install failed"
}

# Every kind of file in its place.
for f in $bindir/cogsong $bindir/cogsong-levels share/man/man6/cogsong-levels.6.gz share/cogsong/levels/database.json share/cogsong/templates/gear_start.json \
  share/cogsong/sounds/place.wav share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
  share/icons/hicolor/scalable/apps/$id.svg share/man/man6/cogsong.6.gz share/doc/cogsong/LICENSE \
  share/doc/cogsong/screenshot.png share/locale/de/LC_MESSAGES/cogsong.mo share/locale/ja/LC_MESSAGES/cogsong.mo \
  share/locale/pt_BR/LC_MESSAGES/cogsong.mo; do
  [ -f "$root/$f" ] || fail "not installed: $f"
done
[ -x "$root/$bindir/cogsong" ] || fail "$bindir/cogsong is not executable"
# Each PNG icon is the size its folder says (the width and height of the PNG header).
for s in 48 64 128 256; do
  png=$root/share/icons/hicolor/${s}x${s}/apps/$id.png
  [ -f "$png" ] || fail "no ${s}x${s} icon"
  [ "$(od -An -tx1 -j1 -N3 "$png" | tr -d ' ')" = 504e47 ] || fail "${s}x${s} icon is not a PNG"
  read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$png")
  [ "$w" = "$s" ] && [ "$h" = "$s" ] || fail "${s}x${s} icon is ${w}x${h}"
done
[ -z "$(find "$dest" -name '*.md')" ] || fail "designers' notes were installed"

# Runs a copy of the game headless for 30 frames from folder $1 with saves in a fresh folder,
# saving the last frame as $2; the remaining arguments go to the game.
play() {
  local from=$1 shot=$2 bin=$3
  shift 3
  local saves
  saves=$(mktemp -d -p "$work")
  (cd "$from" && "$bin" --headless --frames 30 --data-dir "$saves" --screenshot "$shot" "$@") \
    >"$work/play.log" 2>&1 || {
    cat "$work/play.log" >&2
    fail "$bin from $from exited with $?"
  }
  [ -s "$shot" ] || fail "$bin from $from saved no screenshot"
}

scratch=$work/scratch
mkdir -p "$scratch"
# The pictures the build tree's program draws of the first level and of level 002.
play "$scratch" "$work/level1.png" "$build/cogsong"
play "$scratch" "$work/level2.png" "$build/cogsong" --level-file "$src/assets/levels/002.json"
cmp -s "$work/level1.png" "$work/level2.png" && fail "levels 001 and 002 look alike: the test cannot tell them apart"

# The installed copy, run from the root folder, shows the same first level.
play / "$work/installed.png" "$root/$bindir/cogsong"
cmp -s "$work/installed.png" "$work/level1.png" || fail "the installed game run from / does not show the first level"

# It reads the installed data and nothing else: with its own database starting at level 002,
# and a decoy assets/ (and share/cogsong) in the current folder starting at 003, it plays 002.
echo '{"levels": ["002.json"]}' >"$root/share/cogsong/levels/database.json"
for decoy in "$scratch/assets" "$scratch/share/cogsong" "$scratch/../share/cogsong"; do
  mkdir -p "$decoy"
  cp -r "$src/assets/." "$decoy/"
  echo '{"levels": ["003.json"]}' >"$decoy/levels/database.json"
done
play "$scratch" "$work/own-data.png" "$root/$bindir/cogsong"
cmp -s "$work/own-data.png" "$work/level2.png" || fail "the installed game did not play its own data"
# The build tree's program beside the same decoys still plays the source tree's first level.
play "$scratch" "$work/build-tree.png" "$build/cogsong"
cmp -s "$work/build-tree.png" "$work/level1.png" || fail "the build tree's game read the current folder's data"

# Moved as a whole, the tree still finds its data.
mkdir -p "$work/elsewhere/opt"
mv "$root" "$work/elsewhere/opt/cogsong"
play "$scratch" "$work/moved.png" "$work/elsewhere/opt/cogsong/$bindir/cogsong"
cmp -s "$work/moved.png" "$work/level2.png" || fail "the moved tree did not find its data"
# And its catalogues: asked for German, it draws other words than in English.
LANGUAGE=de play "$scratch" "$work/moved-de.png" "$work/elsewhere/opt/cogsong/$bindir/cogsong"
cmp -s "$work/moved-de.png" "$work/moved.png" && fail "the moved tree did not find its catalogues (LANGUAGE=de looks English)"
mv "$work/elsewhere/opt/cogsong" "$root"

# Validators: the menu entry, the AppStream metadata (alone, and with the desktop file and
# icon it names), the manual page.
desktop-file-validate "$root/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" >"$work/as.log" 2>&1 || {
  cat "$work/as.log" >&2
  fail "appstreamcli validate"
}
appstreamcli validate-tree --no-net --strict "$dest" >"$work/tree.log" 2>&1 || {
  cat "$work/tree.log" >&2
  fail "appstreamcli validate-tree"
}
# Both programs' manual pages: no groff warning, and every flag of the program's help (for the
# level tool, of each command's) is in its page.
for prog in cogsong cogsong-levels; do
  gzip -dc "$root/share/man/man6/$prog.6.gz" >"$work/$prog.6"
  warnings=$(LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 "$work/$prog.6" 2>&1)
  [ -z "$warnings" ] || fail "the manual page of $prog has warnings: $warnings"
  sed 's/\\-/-/g' "$work/$prog.6" >"$work/$prog.6.txt"
done
flags=$("$root/$bindir/cogsong" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
[ -n "$flags" ] || fail "cogsong --help lists no flags"
for flag in $flags; do
  grep -q -F -- "$flag" "$work/cogsong.6.txt" || fail "the manual page does not mention $flag"
done
flags=$(for c in solve check rate generate; do "$root/$bindir/cogsong-levels" "$c" --help; done | grep -o -- '--[a-z][a-z-]*' | sort -u)
[ -n "$flags" ] || fail "cogsong-levels lists no flags"
for flag in $flags; do
  grep -q -F -- "$flag" "$work/cogsong-levels.6.txt" || fail "the level tool's manual page does not mention $flag"
done

# Uninstalling removes every file and every folder the install made: here, all of $dest.
"$cmake" -D BUILD_DIR="$build" -P "$src/cmake/uninstall.cmake" >"$work/uninstall.log" || {
  cat "$work/uninstall.log" >&2
  fail "uninstall failed"
}
if [ -e "$dest" ]; then
  find "$dest" >&2
  fail "uninstall left these behind"
fi
echo "installed, played from /, from a scratch folder and moved; validated; uninstalled"
