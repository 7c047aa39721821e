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
# ctest runs each program's tests in parts of a few tests each
# (tests/CMakeLists.txt): ctest -j spreads them, and a part's time limit
# bounds those few tests alone.
log="$here/build/test/Testing/Temporary/LastTest.log"
console="$here/build/test/Testing/Temporary/LastTestConsole.log"
rm -f "$log" "$console"
status=0
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$here/build/test" --output-on-failure --output-log "$console" -j"$jobs" || status=$?
# ctest shows no output of a test that passed, so a skipped test would go
# unseen: list each one with the reason it gave (its log has every output).
if [ -f "$log" ]; then
  awk '
    /^[0-9]+\/[0-9]+ Test: / { entry = substr($0, index($0, "Test: ") + 6) }
    /^\[ RUN      \] / { reason = ""; inskip = 0 }
    / Skipped$/ { inskip = 1; next }
    inskip && /^\[/ { inskip = 0 }
    inskip { reason = reason (reason == "" ? "" : " ") $0 }
    /^\[  SKIPPED \] .* \([0-9]+ ms\)$/ {
      name = substr(entry, length(entry) - length($4) + 1) == $4 ? entry : $4 " (" entry ")"
      skipped[++n] = "  " name ": " (reason == "" ? "no reason given" : reason)
    }
    END {
      if (n == 0) exit
      print "Skipped tests (" n "), with the reason each gave:"
      for (i = 1; i <= n; i++) print skipped[i]
    }' "$log"
fi
# A failure's own words are in the middle of a long output, which a reader of
# its end (a CI summary) never sees: each failed test again, last, with its
# failed assertions; one that failed none (it timed out, crashed or ended
# wrongly) with the last lines it printed.
if [ "$status" -ne 0 ] && [ -f "$log" ] && [ -s "$console" ]; then
  echo "What each failed test said (from $log):"
  awk '
    # ctest reports each test as it ends: "1/9 Test #4: name .....***Timeout 300.02 sec".
    FNR == NR {
      if ($0 ~ /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / && index($0, "***") && $0 !~ /\*\*\*Skipped/) {
        how = substr($0, index($0, "***") + 3)
        sub(/ +[0-9.]+ sec$/, "", how)
        seconds = $0
        sub(/ sec$/, "", seconds)
        sub(/.* /, "", seconds)
        failed[$4] = how == "Timeout" ? "timed out after " seconds " s" : how
      }
      next
    }
    !inoutput && /^[0-9]+\/[0-9]+ Test: / { entry = substr($0, index($0, "Test: ") + 6); next }
    !inoutput && /^Output:$/ { inoutput = 1; lines = 0; said = ""; buffer = ""; n = 0; keep = 0; running = ""; getline; next }
    inoutput && /^<end of output>$/ {
      inoutput = 0
      if (!(entry in failed))
        next
      printf "  %s (%s):\n%s", entry, failed[entry], said
      if (running != "" && (said == "" || failed[entry] != "Failed"))
        print "    it was in " running
      if (said == "" || failed[entry] != "Failed") {
        first = lines > 30 ? lines - 29 : 1
        print "    the last lines it printed:"
        for (i = first; i <= lines; i++) print "      " substr(last[i], 1, 400)
      }
      next
    }
    !inoutput { next }
    { last[++lines] = $0 }
    /^\[ RUN      \] / { n = 0; keep = 0; buffer = ""; running = $4 }
    /^\[       OK \] / || /^\[  SKIPPED \] / { running = "" }
    /: Failure$/ || /^unknown file: Failure/ { keep = 1 }
    keep && n < 60 { buffer = buffer "      " substr($0, 1, 400) "\n"; n++ }
    /^\[  FAILED  \] .* \([0-9]+ ms\)$/ {
      # A ctest test that runs more than one test says which failed.
      if (buffer != "" && substr(entry, length(entry) - length($4) + 1) != $4)
        buffer = "    " $4 ":\n" buffer
      said = said buffer
      buffer = ""; keep = 0; running = ""
    }' "$console" "$log"
fi
[ "$status" -eq 0 ] || exit "$status"
# The store's file readers fuzzed for a few seconds each (they build without
# widgets). The corpus replay above covers every reader; scripts/fuzz.sh fuzzes
# all of them for longer.
if [ "${KAVORA_SKIP_FUZZ:-0}" != 1 ]; then
  JOBS="$jobs" "$here/scripts/fuzz.sh" 3 foodlist categories foodlogmonth weightmonth
fi
