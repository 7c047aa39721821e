#!/usr/bin/env bash
# Fuzzes the file readers with libFuzzer (needs clang), each for the seconds
# given. The corpus starts from files the program's own writers make and grows
# in build/fuzz/work/<reader>; an input that breaks a reader is written to
# build/fuzz/crashes/ (copy it to fuzz/regressions/<reader>/ so that every
# test run replays it).
#   scripts/fuzz.sh [seconds per reader (default 60)] [reader...]
#   readers: foodlist categories foodlogmonth weightmonth prefs userlist
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
readers=("$@")
if [ ${#readers[@]} -eq 0 ]; then
  readers=(foodlist categories foodlogmonth weightmonth prefs userlist)
fi
build="$here/build/fuzz"
cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVORA_FUZZ=ON -DKAVORA_TESTS=OFF -DKAVORA_BENCH=OFF -DKAVORA_WERROR=ON >/dev/null
targets=()
for r in "${readers[@]}"; do targets+=("fuzz_$r"); done
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target "${targets[@]}" >/dev/null
mkdir -p "$build/crashes"
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
status=0
for r in "${readers[@]}"; do
  mkdir -p "$build/work/$r"
  echo "== $r: ${seconds}s"
  if ! KAVORA_FUZZ_SEEDS="$build/seeds/$r" "$build/fuzz/fuzz_$r" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/crashes/$r-" \
      "$build/work/$r" "$build/seeds/$r" 2>"$build/$r.log"; then
    status=1
    tail -40 "$build/$r.log"
  fi
  grep -E '^stat::number_of_executed_units|^stat::new_units_added' "$build/$r.log" | tr '\n' ' '
  echo
done
exit $status
