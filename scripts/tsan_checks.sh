#!/usr/bin/env bash
# The Qt-free core's threaded parts under ThreadSanitizer: builds build-tsan (clang-14, no GUI,
# no benchmarks) with only the unit tests of ordering and merging, the scan, and the section
# loader with the reload's worker side, and runs them; any report fails the run.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
dir=build-tsan
jobs=$(nproc)
tests=(ordering_test ordering_random_test search_test compact_storage_random_test)

mkdir -p "$dir"
{
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTRELVANA_GUI=OFF -DTRELVANA_BENCH=OFF -DTRELVANA_TSAN=ON &&
    cmake --build "$dir" -j"$jobs" --target "${tests[@]}"
} >"$dir/build.log" 2>&1 || { cat "$dir/build.log"; echo "FAIL: the ThreadSanitizer build"; exit 1; }

# A report ends the test with a failure (halt_on_error), so none can pass unnoticed.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
run_one() {
  local exe log
  exe=$(find "$dir/tests" -name "$1" -type f -executable | head -n1)
  log="$dir/$1.log"
  if "$exe" --gtest_brief=1 >"$log" 2>&1; then
    echo "$1: passed"
  else
    cat "$log"
    echo "FAIL: $1 under ThreadSanitizer"
    return 1
  fi
}
export -f run_one
export dir
printf '%s\n' "${tests[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'
