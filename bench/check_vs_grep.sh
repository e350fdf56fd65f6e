#!/usr/bin/env bash
# trelvana --check as a whole process on one core, beside the glossary's load alone (--stdin
# with no queries) and an anchor (grep -c -i -F -f with every 400th distinct source term of the
# glossary, about a thousand, over the same file), with peak memory against its target: the
# load's peak + 40 MB + 3x the file's size. The check itself, after the load, is bench_check's
# figure.
#   bench/check_vs_grep.sh BUILD_DIR [ENTRIES] [SECTIONS] [STRINGS] [RUNS] [--short]
#   (defaults: 1000000 20 100000 3; --short: 2000 entries, 500 strings, one run, only checks
#   that it works)
set -euo pipefail
build=${1:?usage: check_vs_grep.sh BUILD_DIR [ENTRIES] [SECTIONS] [STRINGS] [RUNS] [--short]}
entries=${2:-1000000} sections=${3:-20} strings=${4:-100000} runs=${5:-3}
if [ "${*: -1}" = --short ]; then entries=2000 sections=2 strings=500 runs=1; fi
command -v /usr/bin/time >/dev/null || { echo "check_vs_grep.sh: /usr/bin/time is missing"; exit 77; }
core=${TRELVANA_BENCH_CORE:-0}
work=$(mktemp -d "${TMPDIR:-/tmp}/trelvana_check_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
export TRELVANA_HOME=$work
"$build/bench/generate_glossary" "$work/Texts" "$entries" "$sections" 1 >/dev/null
"$build/bench/generate_translated" "$work/Texts" "$work/strings.po" "$strings" 1
size=$(stat -c %s "$work/strings.po")
one() { taskset -c "$core" /usr/bin/time -f "%e %M" -o "$1" env -u DISPLAY -u WAYLAND_DISPLAY "${@:2}"; }
echo "cores (nproc): $(nproc); load: $(uptime | sed 's/.*load average: //'); one core: $core"
echo "$entries entries in $sections sections; $strings strings, $((size / 1024 / 1024)) MiB"
cat "$work"/Texts/*.txt | tr -d '\r' | LC_ALL=C cut -f1 | LC_ALL=C sort -u |
  iconv -f CP1250 -t UTF-8 -c | awk 'NF && NR % 400 == 1' >"$work/terms"
anchor=(grep -c -i -F -f "$work/terms")
echo "anchor: grep -c -i -F with $(wc -l <"$work/terms") of the glossary's source terms"
: >"$work/figures"
for run in $(seq "$runs"); do
  one "$work/t1" "$build/trelvana" --stdin </dev/null >/dev/null
  status=0
  one "$work/t2" "$build/trelvana" --check "$work/strings.po" --json >"$work/out" || status=$?
  [ "$status" -le 1 ] || { echo "check failed with status $status"; exit 1; }
  one "$work/t3" "${anchor[@]}" "$work/strings.po" >/dev/null || true
  read -r load_s load_kb <"$work/t1"
  read -r check_s check_kb < <(tail -n1 "$work/t2")
  read -r anchor_s _ < <(tail -n1 "$work/t3")
  limit_kb=$((load_kb + 40 * 1024 + 3 * size / 1024))
  echo "run $run: load alone $load_s s (peak $((load_kb / 1024)) MiB); --check $check_s s" \
    "(peak $((check_kb / 1024)) MiB, limit $((limit_kb / 1024)) MiB:" \
    "$([ "$check_kb" -le "$limit_kb" ] && echo within || echo OVER)); grep $anchor_s s"
  echo "$load_s $check_s $anchor_s" >>"$work/figures"
done
tail -n1 "$work/out"
awk '
  function median(a, n,   i, j, t) {
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  { l[NR] = $1; c[NR] = $2; a[NR] = $3 > 0 ? $3 : 0.005 }
  END {
    ml = median(l, NR); mc = median(c, NR); ma = median(a, NR)
    printf "medians: load %.2f s; --check %.2f s (after the load %.2f s); anchor %.3f s; (check - load) / anchor %.1f\n", ml, mc, mc - ml, ma, (mc - ml) / ma
  }' "$work/figures"
