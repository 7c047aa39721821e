#!/usr/bin/env bash
# Builds Kavora and runs every test once, under AddressSanitizer and
# UndefinedBehaviorSanitizer; builds the program, its tools and the benchmarks as
# they ship (Release, no sanitizers, as scripts/run.sh builds the program) so
# that they are known to build without a warning; fuzzes each store file reader
# briefly. Each target is compiled once per build kind, and a compiler warning
# fails the build.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/deps.sh"
export QT_QPA_PLATFORM=offscreen TZ=America/New_York
jobs="$(nproc)"
cmake -S "$here" -B "$here/build/check" -DCMAKE_BUILD_TYPE=Release -DKAVORA_TESTS=OFF -DKAVORA_BENCH=ON \
      -DKAVORA_WERROR=ON >/dev/null
cmake --build "$here/build/check" -j"$jobs"
cmake -S "$here" -B "$here/build/test" -DCMAKE_BUILD_TYPE=Debug -DKAVORA_SANITIZE=ON -DKAVORA_BENCH=OFF \
      -DKAVORA_WERROR=ON >/dev/null
cmake --build "$here/build/test" -j"$jobs"
log="$here/build/test/Testing/Temporary/LastTest.log"
rm -f "$log"
status=0
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$here/build/test" --output-on-failure -j"$jobs" || status=$?
# ctest shows no output of a test program that passed, so a skipped test would
# go unseen: list each one with the reason it gave (its log has every output).
if [ -f "$log" ]; then
  awk '
    /^[0-9]+\/[0-9]+ Test: / { program = $3 }
    /^\[ RUN      \] / { reason = ""; inskip = 0 }
    / Skipped$/ { inskip = 1; next }
    inskip && /^\[/ { inskip = 0 }
    inskip { reason = reason (reason == "" ? "" : " ") $0 }
    /^\[  SKIPPED \] .* \([0-9]+ ms\)$/ {
      skipped[++n] = "  " $4 " (" program "): " (reason == "" ? "no reason given" : reason)
    }
    END {
      if (n == 0) exit
      print "Skipped tests (" n "), with the reason each gave:"
      for (i = 1; i <= n; i++) print skipped[i]
    }' "$log"
fi
# A failure's own words are in the middle of a long output, which a reader of
# its end (a CI summary) never sees: each failed test's assertions again, last.
if [ "$status" -ne 0 ] && [ -f "$log" ]; then
  echo "What each failed test said (from $log):"
  awk '
    /^[0-9]+\/[0-9]+ Test: / { program = $3 }
    /^\[ RUN      \] / { test = $4; n = 0; keep = 0; buffer = "" }
    /: Failure$/ || /^unknown file: Failure/ { keep = 1 }
    keep && n < 60 { buffer = buffer "    " substr($0, 1, 400) "\n"; n++ }
    /^\[  FAILED  \] .* \([0-9]+ ms\)$/ {
      if (buffer != "") printf "  %s (%s):\n%s", $4, program, buffer
      buffer = ""; keep = 0
    }' "$log"
fi
[ "$status" -eq 0 ] || exit "$status"
# The store's file readers fuzzed for a few seconds each (they build without
# widgets). The corpus replay above covers every reader; scripts/fuzz.sh fuzzes
# all of them for longer.
if [ "${KAVORA_SKIP_FUZZ:-0}" != 1 ]; then
  JOBS="$jobs" "$here/scripts/fuzz.sh" 3 foodlist categories foodlogmonth weightmonth
fi
