#!/usr/bin/env bash
# Builds Kavora, installs it into its application folder (default ~/Kavora) and starts it.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
appdir="${KAVORA_HOME:-$HOME/Kavora}"
# Without a display the program could not start: say so before a long build.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set); without a desktop, run ./scripts/deps.sh once and then: xvfb-run -a -s '-screen 0 1280x1024x24' ./scripts/run.sh" >&2
  exit 1
fi
# Only what the build and the program need: the tests' packages are test.sh's.
"$here/scripts/deps.sh" --run
cmake -S "$here" -B "$here/build/release" -DCMAKE_BUILD_TYPE=Release -DKAVORA_TESTS=OFF -DKAVORA_BENCH=OFF \
      -DCMAKE_INSTALL_PREFIX="$appdir" >/dev/null
cmake --build "$here/build/release" -j"$(nproc)"
cmake --install "$here/build/release" >/dev/null
echo "Kavora is installed in $appdir"
exec "$appdir/kavora"
