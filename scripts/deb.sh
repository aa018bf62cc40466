#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian packages, the Debian way, in build-deb/: the source package (the upstream tarball
# cogsong_VERSION.orig.tar.xz of the tree's files, the debian/ folder as
# cogsong_VERSION-REV.debian.tar.xz, the .dsc) and the binary ones (cogsong and cogsong-dbgsym),
# built by dpkg-buildpackage from a copy of the tree in build-deb/cogsong-VERSION through
# debian/rules, then checked with lintian (pedantic; any error or warning fails).
# DEB_BUILD_OPTIONS is honoured (noopt, nostrip, nocheck, parallel=N).
# Usage: deb.sh [JOBS]
set -euo pipefail
jobs=${1:-$(nproc)}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
version=$(dpkg-parsechangelog -S Version)
upstream=${version%-*}
# Every file of the tarball dated from the changelog's last entry, as dpkg-buildpackage dates
# what it builds (SOURCE_DATE_EPOCH): the same tree gives the same bytes.
epoch=$(dpkg-parsechangelog -S Timestamp)
out=$root/build-deb
tree=$out/cogsong-$upstream
rm -rf "$out"
mkdir -p "$tree"
lists=$(mktemp -d)
trap 'rm -rf "$lists"' EXIT

# The tree's files: what git tracks and what it would (not what it ignores), as they are now.
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$root" ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' f; do
    [ -e "$f" ] || [ -L "$f" ] && printf '%s\0' "$f"
  done >"$lists/files"
else
  find . -path ./build -prune -o -path './build-*' -prune -o -path './obj-*' -prune -o \( -type f -o -type l \) \
    -printf '%P\0' >"$lists/files"
fi
tr '\0' '\n' <"$lists/files" | grep -v '^debian/' | tr '\n' '\0' >"$lists/upstream-files"
tar -C "$root" --null -T "$lists/files" -cf - | tar -C "$tree" -xf -
tar -C "$root" --null -T "$lists/upstream-files" --transform "s,^,cogsong-$upstream/," --sort=name \
  --mtime="@$epoch" --owner=0 --group=0 --numeric-owner --mode=u+rw,go=rX,a-s --format=gnu -cf - |
  xz -9 -T1 >"$out/cogsong_$upstream.orig.tar.xz"

parallel=()
[[ " ${DEB_BUILD_OPTIONS:-} " == *" parallel="* ]] || parallel=("-J$jobs")
(cd "$tree" && dpkg-buildpackage -us -uc "${parallel[@]}")
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
lintian --pedantic --info --fail-on error,warning "$out/cogsong_${version}_$arch.changes"
echo "Packages in $out:"
ls "$out"/*.deb
