#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan+UBSan) in build-fuzz and runs them all at
# once: fuzz.sh [SECONDS [TARGET...]] (default 20 s each, every target). Each target first
# replays its committed regression inputs (tests/fuzz/regressions/<target>), then fuzzes from
# its seed corpus (tests/fuzz/corpus/<target>) plus what earlier runs in this folder found.
# A crash is kept in build-fuzz/artifacts/<target>/; copy it into the regression folder so
# that every later run replays it. Exits non-zero when any target fails.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
seconds=${1:-20}
shift || true
dir=build-fuzz

mkdir -p "$dir/logs"
CC=clang-14 CXX=clang++-14 bash scripts/build.sh "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTRELVANA_FUZZ=ON -DTRELVANA_GUI=OFF -DTRELVANA_BENCH=OFF >"$dir/logs/build.log" 2>&1 ||
  { cat "$dir/logs/build.log"; echo "FAIL: the fuzz targets did not build"; exit 1; }

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  # Executables only: a target built with moc has a folder of the same prefix beside it.
  for f in "$dir"/tests/fuzz/fuzz_*; do [ -f "$f" ] && [ -x "$f" ] && targets+=("${f##*/fuzz_}"); done
fi

# One target: the regression inputs, then the timed run; its report goes to $dir/logs.
run_one() {
  local t=$1 exe="$dir/tests/fuzz/fuzz_$1" log="$dir/logs/$1.log"
  local work="$dir/corpus/$t" artifacts="$dir/artifacts/$t/"
  mkdir -p "$work" "$artifacts"
  local input replay=0
  for input in tests/fuzz/regressions/"$t"/*; do
    [ -e "$input" ] || continue
    if ! "$exe" -runs=1 "$input" >"$log.replay" 2>&1; then
      grep -A3 -m1 'check failed\|bytes differ\|ERROR:' "$log.replay"
      echo "FAIL: $t: the regression input $input fails"
      replay=1
    fi
  done
  "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$artifacts" "$work" "tests/fuzz/corpus/$t" \
    >"$log" 2>&1
  local rc=$?
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  if [ $rc -ne 0 ]; then
    grep -A3 'check failed\|bytes differ\|ERROR: \|runtime error\|Test unit written' "$log" | head -n 30
    echo "FAIL: $t after ${runs:-?} executions; input kept in $artifacts"
    return 1
  fi
  echo "fuzz $t: ${runs:-?} executions in $seconds s, no finding"
  return $replay
}

start=$SECONDS
pids=()
for t in "${targets[@]}"; do
  run_one "$t" >"$dir/logs/$t.summary" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || status=1
  cat "$dir/logs/${targets[$i]}.summary"
done
echo "fuzzing took $((SECONDS - start)) s for ${#targets[@]} targets in parallel"
exit $status
