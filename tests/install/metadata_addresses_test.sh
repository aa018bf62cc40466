#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The AppStream metadata names a web page and a screenshot address only when the build was
# given them (COGSONG_HOMEPAGE, COGSONG_SCREENSHOT_URL): by default neither element is there, and
# either way the file validates.
# Usage: metadata_addresses_test.sh BUILD_DIR SOURCE_DIR [CMAKE]
set -euo pipefail
build=$(realpath "$1")
src=$(realpath "$2")
cmake=${3:-cmake}
id=io.github.cogsong.Cogsong
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
validate() {
  appstreamcli validate --no-net --strict "$1" >"$work/as.log" 2>&1 || {
    cat "$work/as.log" >&2
    fail "appstreamcli validate $1"
  }
}

plain=$build/packaging/$id.metainfo.xml
validate "$plain"
grep -E '<url|<screenshot|https?:' "$plain" && fail "the default metadata names a web address"

home=https://games.example.org/cogsong
shot=https://games.example.org/cogsong/screenshot.png
"$cmake" -S "$src" -B "$work/b" -DCOGSONG_TESTS=OFF -DCOGSONG_HOMEPAGE="$home" -DCOGSONG_SCREENSHOT_URL="$shot" \
  >"$work/cfg.log" 2>&1 || {
  cat "$work/cfg.log" >&2
  fail "configure with the addresses"
}
given=$work/b/packaging/$id.metainfo.xml
validate "$given"
grep -F "<url type=\"homepage\">$home</url>" "$given" >/dev/null || fail "the web page is missing"
grep -F ">$shot</image>" "$given" >/dev/null || fail "the screenshot's address is missing"
# Only the addresses differ: the rest of the file is the default's.
diff <(grep -v -e '<url' "$plain") <(grep -v -e '<url' "$given" | sed '/<screenshots>/,/<\/screenshots>/d') ||
  fail "the metadata differs beyond the addresses"
echo "no address by default; the given ones in place; both valid"
