#!/usr/bin/env bash
# Builds Kavora, installs it into its application folder (default ~/Kavora) and starts it.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
appdir="${KAVORA_HOME:-$HOME/Kavora}"
# CMake's installation reads a backslash in a path as a folder separator.
case "$appdir" in
  *\\*) echo "run.sh: Kavora cannot be installed into $appdir: CMake, which installs it, takes the backslash in that path for a folder separator. Choose a folder without a backslash (KAVORA_HOME)." >&2
       exit 1 ;;
esac
# Only what the build and the program need: the tests' packages are test.sh's.
"$here/scripts/deps.sh" --run
# The same build as test.sh's check (build/check), where a warning fails it.
cmake -S "$here" -B "$here/build/release" -DCMAKE_BUILD_TYPE=Release -DKAVORA_TESTS=OFF -DKAVORA_BENCH=OFF >/dev/null
# Before the long build: whether the window system starts here, decided as
# the program decides it (src/platform/core/qtstart.h), by a check built
# before the rest (with the platform library it needs). When it cannot, the
# check prints what the program would, its advice naming this command with
# the same KAVORA_HOME.
cmake --build "$here/build/release" --target displaycheck -j"$(nproc)" >/dev/null
advised=("$0")
[ -z "${KAVORA_HOME:-}" ] || advised=("KAVORA_HOME=$KAVORA_HOME" "$0")
"$here/build/release/tools/displaycheck" "${advised[@]}" || exit 1
cmake --build "$here/build/release" -j"$(nproc)"
# The folder is given to the installation, not to the configuration: CMake
# writes a configured one into its install script without escaping it, and a
# '"' in it would lead elsewhere. It is an application folder whatever its
# path (cmake/layout.cmake), which `cmake --install` cannot be told: the
# install script is run as it would run it, with the prefix made absolute.
case "$appdir" in
  /*) prefix="$appdir" ;;
  *) prefix="$PWD/$appdir" ;;
esac
cmake -DKAVORA_APP_FOLDER=ON -DCMAKE_INSTALL_PREFIX="$prefix" -P "$here/build/release/cmake_install.cmake" >/dev/null
echo "Kavora is installed in $appdir"
exec "$appdir/kavora"
