#!/usr/bin/env bash
# Installs the Debian packages Kavora needs to build, test and run, when missing.
set -euo pipefail
pkgs=(g++ cmake make qt6-base-dev libgl-dev libgtest-dev googletest libbenchmark-dev fonts-dejavu-core xvfb xauth)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
