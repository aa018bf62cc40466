#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages the build, the tests and the game need, when any is missing.
set -euo pipefail
pkgs=(build-essential cmake pkg-config
      libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev fonts-dejavu-core
      nlohmann-json3-dev libcli11-dev libgmp-dev libcairo2-dev
      libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool
      desktop-file-utils appstream groff-base)
# `deps.sh deb`: what `make deb` needs on top (dpkg-shlibdeps, lintian).
if [ "${1:-}" = "deb" ]; then pkgs=(dpkg-dev lintian); fi
# make fuzz only: clang with libFuzzer and its sanitizers.
if [ "${COGSONG_FUZZ_DEPS:-0}" = 1 ]; then pkgs+=(clang libclang-rt-14-dev); fi
# make mutate only: the designer-data mutation script.
if [ "${COGSONG_MUTATE_DEPS:-0}" = 1 ]; then pkgs+=(python3); fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
