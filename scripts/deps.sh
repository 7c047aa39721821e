#!/usr/bin/env bash
# Installs the Debian packages Kavora needs to build, test and run, when missing,
# and generates the locale the number tests switch to. Every test finds here what
# it looks for, so a fresh machine runs exactly the tests this one runs.
set -euo pipefail
pkgs=(
  g++ cmake make git                                  # build
  qt6-base-dev libgl-dev                              # Qt 6 Widgets, Gui, PrintSupport, Test
  libgtest-dev googletest libbenchmark-dev            # tests and benchmarks
  clang libclang-rt-14-dev                            # the fuzzed file readers
  fonts-dejavu-core                                   # labels measured against their designed boxes
  xvfb xauth                                          # running the program without a desktop
  poppler-utils                                       # the printed day log looked at as a picture
  locales                                             # a decimal-comma locale for the number tests
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
need_locale=0
locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' || need_locale=1
[ ${#missing[@]} -gt 0 ] || [ $need_locale -eq 1 ] || exit 0
what="the Debian packages ${missing[*]}"
[ ${#missing[@]} -gt 0 ] || what=""
[ $need_locale -eq 0 ] || what="${what:+$what and }the locale de_DE.UTF-8"
# Installing needs root: as root directly, otherwise through sudo.
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "deps.sh: missing: $what. Installing them needs root and there is no sudo: run ./scripts/deps.sh once as root (or install sudo as root with 'apt-get install sudo' and add yourself to the sudo group), then run this again." >&2
    exit 1
  fi
  echo "deps.sh: installing with sudo: $what" >&2
  sudo="sudo"
fi
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
# The number tests check that a German locale does not change how numbers read and print.
if [ $need_locale -eq 1 ]; then
  $sudo sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
fi
