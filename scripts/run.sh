#!/usr/bin/env bash
# Builds Kavora, installs it into its application folder (default ~/Kavora) and starts it.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
appdir="${KAVORA_HOME:-$HOME/Kavora}"
"$here/scripts/deps.sh"
cmake -S "$here" -B "$here/build/release" -DCMAKE_BUILD_TYPE=Release -DKAVORA_TESTS=OFF -DKAVORA_BENCH=OFF \
      -DCMAKE_INSTALL_PREFIX="$appdir" >/dev/null
cmake --build "$here/build/release" -j"$(nproc)"
cmake --install "$here/build/release" >/dev/null
echo "Kavora is installed in $appdir"
exec "$appdir/kavora"
