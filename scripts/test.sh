#!/usr/bin/env bash
# Builds Kavora and runs every test once, under AddressSanitizer and
# UndefinedBehaviorSanitizer; builds the program, its tools and the benchmarks as
# they ship (optimised, no sanitizers) so that they are known to build; fuzzes
# each store file reader briefly. Each target is compiled once per build kind,
# and a compiler warning fails the build.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/deps.sh"
export QT_QPA_PLATFORM=offscreen TZ=America/New_York
jobs="$(nproc)"
cmake -S "$here" -B "$here/build/check" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVORA_TESTS=OFF -DKAVORA_BENCH=ON \
      -DKAVORA_WERROR=ON >/dev/null
cmake --build "$here/build/check" -j"$jobs"
cmake -S "$here" -B "$here/build/test" -DCMAKE_BUILD_TYPE=Debug -DKAVORA_SANITIZE=ON -DKAVORA_BENCH=OFF \
      -DKAVORA_WERROR=ON >/dev/null
cmake --build "$here/build/test" -j"$jobs"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$here/build/test" --output-on-failure -j"$jobs"
# The store's file readers fuzzed for a few seconds each (they build without
# widgets). The corpus replay above covers every reader; scripts/fuzz.sh fuzzes
# all of them for longer.
if [ "${KAVORA_SKIP_FUZZ:-0}" != 1 ]; then
  JOBS="$jobs" "$here/scripts/fuzz.sh" 3 foodlist categories foodlogmonth weightmonth
fi
