#!/usr/bin/env bash
# Installs the Debian packages Kavora needs, when missing.
#   scripts/deps.sh        what the build, the tests and the program need, and the
#                          locale the number tests switch to: every test finds here
#                          what it looks for, so a fresh machine runs exactly the
#                          tests this one runs (scripts/test.sh)
#   scripts/deps.sh --run  only what building and running the program need
#                          (scripts/run.sh)
set -euo pipefail
run_only=0
case "${1:-}" in
  "") ;;
  --run) run_only=1 ;;
  *) echo "usage: scripts/deps.sh [--run]" >&2; exit 2 ;;
esac
pkgs=(
  g++ cmake make                                      # build
  qt6-base-dev libgl-dev                              # Qt 6 Widgets, Gui, PrintSupport, Test
  libzip-dev                                          # kavora-foods reads the USDA's zips in place
  fonts-dejavu-core                                   # the font the windows are laid out for
)
if [ $run_only -eq 0 ]; then
  pkgs+=(
    git                                               # getting and updating the source
    libgtest-dev googletest libbenchmark-dev          # tests and benchmarks
    clang libclang-rt-14-dev                          # the fuzzed file readers
    xvfb xauth                                        # running the program without a desktop
    openbox                                           # a window manager on it: where windows end up
    poppler-utils                                     # the printed day log looked at as a picture
    locales                                           # a decimal-comma locale for the number tests
    libfuse3-dev fuse3                                # the FUSE drive the lock's tests mount
    desktop-file-utils libglib2.0-bin x11-utils       # the installed menu entry checked and started as desktops do
    gtk-update-icon-cache                             # the icon cache the installation brings up to date
    python3                                           # a real CSV reader for kavora-export's tables
  )
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
need_locale=0
[ $run_only -eq 1 ] || locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' || need_locale=1
[ ${#missing[@]} -gt 0 ] || [ $need_locale -eq 1 ] || exit 0
what="the Debian packages ${missing[*]}"
[ ${#missing[@]} -gt 0 ] || what=""
[ $need_locale -eq 0 ] || what="${what:+$what and }the locale de_DE.UTF-8"
# Installing needs root: as root directly, otherwise through sudo.
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    # The account's name goes into a command to paste: one word for the shell
    # whatever it holds, in single quotes, each ' as '\''.
    you="$(id -un)"
    you_word="'$(printf '%s' "$you" | sed "s/'/'\\\\''/g")'"
    echo "deps.sh: missing: $what. Installing them needs root and there is no sudo: run ./scripts/deps.sh${1:+ $1} once as root, then run this again. Or let $you use sudo; only root can add a user to the sudo group, which holds from $you's next login, so as root: apt-get update && apt-get install sudo && adduser $you_word sudo" >&2
    exit 1
  fi
  echo "deps.sh: installing with sudo: $what" >&2
  sudo="sudo"
fi
if [ ${#missing[@]} -gt 0 ]; then
  # sudo drops the environment: the variable goes through env, so that no
  # package stops at a question.
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
# The number tests check that a German locale does not change how numbers read and print.
if [ $need_locale -eq 1 ]; then
  $sudo sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
fi
