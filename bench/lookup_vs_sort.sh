#!/usr/bin/env bash
# The command-line lookup as a whole process against GNU sort -u and rg -c -i -F on the same
# generated lines, and --stdin with many one-word queries (per query, beside bench_search's
# in-process figure), with peak memory. Prints each run and the medians' ratios.
#   bench/lookup_vs_sort.sh BUILD_DIR [ENTRIES] [SECTIONS] [RUNS] [QUERIES] [--short]
#   (defaults: 1000000 20 5 10000; --short: 2000 entries in 2 sections, one run, 100 queries,
#   only checks that it works)
set -euo pipefail
build=${1:?usage: lookup_vs_sort.sh BUILD_DIR [ENTRIES] [SECTIONS] [RUNS] [QUERIES] [--short]}
entries=${2:-1000000} sections=${3:-20} runs=${4:-5} queries=${5:-10000}
if [ "${*: -1}" = --short ]; then entries=2000 sections=2 runs=1 queries=100; fi
command -v /usr/bin/time >/dev/null || { echo "lookup_vs_sort.sh: /usr/bin/time is missing"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/trelvana_lookup.XXXXXX")
trap 'rm -rf "$work"' EXIT
export TRELVANA_HOME=$work
"$build/bench/generate_glossary" "$work/Texts" "$entries" "$sections" 1 >/dev/null
mapfile -t files < <(LC_ALL=C grep -av '^/' "$work/Texts/Files.list" | tr -d '\r' | cut -f3 |
  grep -av '^$' | tr '\134' '/' | sed "s|^|$work/Texts/|")
word=$(LC_ALL=C awk -F'\t' 'NR == 7 { print $1 }' "${files[0]}" | tr -d '\r' | awk '{ print $1 }' |
  iconv -f CP1250 -t UTF-8)
cat "${files[@]}" | tr -d '\r' | LC_ALL=C cut -f1 | awk -v q="$queries" 'NR <= q { print $1 }' |
  iconv -f CP1250 -t UTF-8 -c >"$work/queries"
tab=$(printf '\t')
ms() { awk '{ printf "%d", $1 * 1000 }' "$1"; }
echo "cores (nproc): $(nproc); load: $(uptime | sed 's/.*load average: //')"
echo "$entries entries in $sections sections; word '$word'; $(wc -l <"$work/queries") queries"
: >"$work/figures"
for run in $(seq "$runs"); do
  /usr/bin/time -f "%e %M" -o "$work/t1" env -u DISPLAY -u WAYLAND_DISPLAY \
    "$build/trelvana" --find "$word" >/dev/null || true
  /usr/bin/time -f "%e %M" -o "$work/t2" env LC_ALL=C sort --parallel=1 -u -t "$tab" -k1,2 \
    "${files[@]}" >/dev/null
  rg_s=0
  if command -v rg >/dev/null; then
    /usr/bin/time -f "%e %M" -o "$work/t3" rg -c -i -F "$word" "${files[@]}" >/dev/null || true
    read -r rg_s _ < <(tail -n1 "$work/t3")
  fi
  /usr/bin/time -f "%e %M" -o "$work/t4" "$build/trelvana" --stdin <"$work/queries" >/dev/null
  /usr/bin/time -f "%e %M" -o "$work/t5" "$build/trelvana" --find "zzzz-none" >/dev/null || true
  read -r find_s find_kb < <(tail -n1 "$work/t1"); read -r sort_s _ <"$work/t2"
  read -r stdin_s stdin_kb <"$work/t4"; read -r load_s _ < <(tail -n1 "$work/t5")
  echo "run $run: --find $find_s s (peak $((find_kb / 1024)) MiB), sort $sort_s s, rg $rg_s s;" \
    "--stdin $stdin_s s (peak $((stdin_kb / 1024)) MiB), load alone $load_s s"
  echo "$find_s $sort_s $rg_s $stdin_s $load_s" >>"$work/figures"
done
awk -v q="$(wc -l <"$work/queries")" '
  function median(a, n,   i, j, t) {
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  { f[NR] = $1; s[NR] = $2 > 0 ? $2 : 0.005; r[NR] = $3 > 0 ? $3 : 0.005; i[NR] = $4; l[NR] = $5 }
  END {
    mf = median(f, NR); ms = median(s, NR); mr = median(r, NR); mi = median(i, NR); ml = median(l, NR)
    printf "medians: --find %.3f s; sort %.3f s; rg %.3f s; --find / sort %.2f; --find / rg %.2f\n", mf, ms, mr, mf / ms, mf / mr
    printf "--stdin: %.3f s for %d queries; after the load (%.3f s): %.1f us per query\n", mi, q, ml, (mi - ml) * 1e6 / q
  }' "$work/figures"
