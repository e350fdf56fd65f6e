#!/usr/bin/env bash
# The Qt-free core built with Clang beside the GCC build: builds build-clang (clang-14, no GUI,
# no benchmarks, AddressSanitizer and UndefinedBehaviorSanitizer), runs its unit tests (their one
# sanitizer run: the GCC sanitizer build leaves them out), then clang-tidy (.clang-tidy) over the
# core's sources with that build's compile commands. Exits non-zero when any step fails.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
dir=build-clang
jobs=$(nproc)

mkdir -p "$dir"
# -O1, as the sanitizers' own guides advise: this build is for Clang's diagnostics and the
# sanitizer run of the tests, not for speed.
CC=clang-14 CXX=clang++-14 bash scripts/build.sh "$dir" -DTRELVANA_GUI=OFF -DTRELVANA_BENCH=OFF \
  -DTRELVANA_SANITIZE=ON "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" >"$dir/build.log" 2>&1 ||
  { cat "$dir/build.log"; echo "FAIL: the Clang build"; exit 1; }
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1
ctest --test-dir "$dir" -j"$jobs" -L unit --output-on-failure --timeout 600 >"$dir/ctest.log" 2>&1 ||
  { cat "$dir/ctest.log"; echo "FAIL: the Clang build's unit tests"; exit 1; }
tail -n 3 "$dir/ctest.log"

mapfile -t sources < <(git ls-files -- src/platform_core src/ListService src/glossary_files \
  src/search src/settings_file src/program_folder src/app/standard_streams.cpp |
  grep '\.cpp$')
tidy_log="$dir/clang_tidy.log"
if printf '%s\n' "${sources[@]}" |
  xargs -P "$jobs" -n 1 clang-tidy -p "$dir" --quiet >"$tidy_log" 2>&1; then
  echo "clang-tidy: ${#sources[@]} files, no findings."
else
  grep -E "(warning|error):" "$tidy_log" | sort -u
  echo "FAIL: clang-tidy"
  exit 1
fi
