#!/usr/bin/env bash
# One command-line lookup as a whole process against the console dictionary sdcv -n -e over a
# StarDict dictionary made from the same entries (stardict-tools' tabfile), and against
# rg -c -i -F over the section files (the floor of reading them): --find and --answer for a
# rare, a frequent and a missing word, on all cores and on two (taskset), at each size. Each
# figure is the median of RUNS pairs run in turn after a warm-up (bench/pair_runs.cpp), with
# peak memory; the ratios are what to quote, with the core count and load printed first.
#   bench/lookup_vs_sdcv.sh BUILD_DIR [RUNS] [ENTRIES...] [--short]
#   (defaults: 9 runs, 1000000 and 4000000 entries in 20 sections; --short: 3 runs at 2000
#   entries, only checks that it works)
set -euo pipefail
build=${1:?usage: lookup_vs_sdcv.sh BUILD_DIR [RUNS] [ENTRIES...] [--short]}
shift
runs=9
[ $# -gt 0 ] && [ "$1" != --short ] && { runs=$1; shift; }
sizes=()
short=0
for a in "$@"; do if [ "$a" = --short ]; then short=1; else sizes+=("$a"); fi; done
[ ${#sizes[@]} -eq 0 ] && sizes=(1000000 4000000)
[ $short = 1 ] && { sizes=(2000); runs=3; }
tabfile=/usr/lib/stardict-tools/tabfile
for tool in sdcv rg; do
  command -v $tool >/dev/null || { echo "lookup_vs_sdcv.sh: $tool is missing"; exit 77; }
done
[ -x $tabfile ] || { echo "lookup_vs_sdcv.sh: $tabfile is missing (stardict-tools)"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/trelvana_sdcv.XXXXXX")
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY
pair="$build/bench/pair_runs"
cores=$(nproc)
two=0,1
[ "$cores" -lt 2 ] && two=0

# One pair of commands: pair LABEL CPUS A... --vs B...
pair() {
  local label=$1 cpus=$2
  shift 2
  if [ "$cpus" = all ]; then "$pair" --runs="$runs" --label="$label" "$@"
  else "$pair" --runs="$runs" --cpus="$cpus" --label="$label" "$@"; fi
}

# The Texts folder of ENTRIES entries, its section files, and the dictionary beside it.
prepare() {
  local entries=$1
  export TRELVANA_HOME=$work/$entries
  "$build/bench/generate_glossary" "$TRELVANA_HOME/Texts" "$entries" 20 1 >/dev/null
  # shellcheck disable=SC1003 # '\\' is a backslash for tr, no quote
  mapfile -t files < <(LC_ALL=C grep -av '^/' "$TRELVANA_HOME/Texts/Files.list" | tr -d '\r' |
    cut -f3 | grep -av '^$' | tr '\\' '/' | sed "s|^|$TRELVANA_HOME/Texts/|")
  mkdir -p "$TRELVANA_HOME/dict"
  LC_ALL=C grep -ahv '^/' "${files[@]}" | tr -d '\r' | iconv -f CP1250 -t UTF-8 |
    awk -F'\t' '$1 != "" { print $1 "\t" $2 }' >"$TRELVANA_HOME/dict/glossary.txt"
  $tabfile "$TRELVANA_HOME/dict/glossary.txt" >/dev/null 2>&1
  rm "$TRELVANA_HOME/dict/glossary.txt"
  sdcv -n -e --data-dir "$TRELVANA_HOME/dict" sword >/dev/null  # writes sdcv's cache
}

# A one-word source term found in at most 20 lines: the rare word.
rare_word() {
  local w
  for w in $(LC_ALL=C cut -f1 "${files[0]}" | tr -d '\r' | grep -av '[^A-Za-z]' | head -n 200); do
    if [ "$(rg -c -i -F -w "$w" "${files[@]}" | awk -F: '{ s += $NF } END { print s + 0 }')" -le 20 ]
    then echo "$w"; return; fi
  done
  echo Sword
}

echo "cores (nproc): $cores; load: $(uptime | sed 's/.*load average: //'); $runs pairs each"
for entries in "${sizes[@]}"; do
  prepare "$entries"
  rare=$(rare_word)
  echo "== $entries entries in 20 sections; rare '$rare', frequent 'sword', missing 'zzqx'"
  dict=(--data-dir "$TRELVANA_HOME/dict")
  for cpus in all "$two"; do
    for word in "$rare" sword zzqx; do
      lines=$("$build/trelvana" --find "$word" | wc -l || true)
      pair "--find $word ($lines lines), cpus $cpus vs sdcv" "$cpus" \
        "$build/trelvana" --find "$word" --vs sdcv -n -e "${dict[@]}" "$word"
      pair "--answer $word, cpus $cpus vs sdcv" "$cpus" \
        "$build/trelvana" --answer "$word" --vs sdcv -n -e "${dict[@]}" "$word"
      pair "rg -c -i -F $word, cpus $cpus vs sdcv" "$cpus" \
        rg -c -i -F "$word" "${files[@]}" --vs sdcv -n -e "${dict[@]}" "$word"
    done
    pair "--find sword vs --find $rare, cpus $cpus" "$cpus" \
      "$build/trelvana" --find sword --vs "$build/trelvana" --find "$rare"
  done
done
