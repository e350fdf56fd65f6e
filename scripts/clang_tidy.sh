#!/usr/bin/env bash
# clang-tidy (.clang-tidy) over the Qt-free core's sources, with the compile commands of a Clang
# build tree: clang_tidy.sh [TREE] (default build-asan, the test command's Clang sanitizer
# build). A tree that is not configured yet is configured (nothing is built: the core's sources
# need no generated files). Exits non-zero on any finding.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
dir=${1:-build-asan}
jobs=$(nproc)

if [ ! -f "$dir/compile_commands.json" ]; then
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTRELVANA_SANITIZE=ON -DTRELVANA_BENCH=OFF >/dev/null ||
    { echo "FAIL: the Clang tree $dir could not be configured"; exit 1; }
fi
grep -q '^CMAKE_CXX_COMPILER:.*clang' "$dir/CMakeCache.txt" || { echo "FAIL: $dir is not a Clang build tree"; exit 1; }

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
