#!/usr/bin/env bash
# Generates a glossary, runs bench_load on it, and times GNU sort on the same lines for
# comparison: sort -u by the first two TAB-separated columns, one thread, C locale.
#   bench/compare_load.sh [BUILD_DIR] [ENTRIES] [SECTIONS] [bench_load options...]
#   (defaults: build 1000000 20)
set -euo pipefail
build=${1:-build}
entries=${2:-1000000}
sections=${3:-20}
shift $(($# < 3 ? $# : 3))
# Exit status 77 (CTest: skipped) when GNU time, which gives sort's peak memory, is missing.
[ -x /usr/bin/time ] || { echo "compare_load.sh: /usr/bin/time is missing (Debian package time)"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

texts=$tmp/Texts
"$build/bench/generate_glossary" "$texts" "$entries" "$sections" 1

"$build/bench/bench_load" --texts="$texts" "$@"

# The section files in list order: the third column of the list's non-comment lines.
# shellcheck disable=SC1003 # '\\' is a backslash for tr, no quote
mapfile -t files < <(LC_ALL=C grep -av '^/' "$texts/Files.list" | tr -d '\r' | cut -f3 | grep -av '^$' |
  tr '\\' '/' | sed "s|^|$texts/|")
bytes=$(cat "$texts/Files.list" "${files[@]}" | wc -c)
tab=$(printf '\t')
echo
echo "GNU sort on the same ${#files[@]} files ($(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1048576 }') MB), 5 runs:"
for _ in 1 2 3 4 5; do
  /usr/bin/time -f "%e %M" -o "$tmp/time" env LC_ALL=C sort --parallel=1 -u -t "$tab" -k1,2 \
    "${files[@]}" >/dev/null
  cat "$tmp/time"
done | sort -n | awk -v bytes="$bytes" '
  { t[NR] = $1; if ($2 > rss) rss = $2 }
  END { printf "GNU sort median: %.3f s, peak RSS %.1f MB (%.2fx the files)\n",
        t[int((NR + 1) / 2)], rss / 1024, rss * 1024 / bytes }'
