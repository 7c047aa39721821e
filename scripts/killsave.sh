#!/usr/bin/env bash
# Kill during save: a child process saves the data files over and over and is
# killed with SIGKILL at random moments. After every kill each file must be
# wholly the old or the new content, and its reader must accept it.
#   scripts/killsave.sh [trials (default 1000)] [seed] [folder]
# Given a folder (a network drive's mount, say), the data folder is made there.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build/dev"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVORA_BENCH=OFF >/dev/null
cmake --build "$build" -j"${JOBS:-3}" --target kavora_killsave >/dev/null
"$build/tests/kavora_killsave" "${1:-1000}" ${2:+"$2"} ${3:+"$3"}
