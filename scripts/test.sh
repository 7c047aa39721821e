#!/usr/bin/env bash
# Builds Kavora with its tests and benchmarks and runs every test, fuzzes each
# file reader briefly, then runs the tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/deps.sh"
export QT_QPA_PLATFORM=offscreen TZ=America/New_York
jobs="$(nproc)"
cmake -S "$here" -B "$here/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$here/build/test" -j"$jobs"
ctest --test-dir "$here/build/test" --output-on-failure -j"$jobs"
# The store's file readers fuzzed for a few seconds each where clang is
# installed (they build without widgets). The corpus replay above covers every
# reader everywhere; scripts/fuzz.sh fuzzes all of them for longer.
if command -v clang++ >/dev/null && [ "${KAVORA_SKIP_FUZZ:-0}" != 1 ]; then
  JOBS="$jobs" "$here/scripts/fuzz.sh" 3 foodlist categories foodlogmonth weightmonth
fi
if [ "${KAVORA_SKIP_SANITIZE:-0}" != 1 ]; then
  cmake -S "$here" -B "$here/build/sanitize" -DCMAKE_BUILD_TYPE=Debug -DKAVORA_SANITIZE=ON -DKAVORA_BENCH=OFF >/dev/null
  cmake --build "$here/build/sanitize" -j"$jobs"
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$here/build/sanitize" --output-on-failure -j"$jobs"
fi
