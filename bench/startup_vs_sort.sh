#!/usr/bin/env bash
# The whole program against GNU sort, from outside: generates a glossary, starts the real
# executable on Xvfb with a known term on the clipboard, polls the clipboard until the term's
# translation comes back (the window is then ready), reads the program's peak and current
# memory from /proc, and in the same loop times GNU sort -u by the first two columns (one
# thread, C locale) on the same files. Prints each run and the medians' ratios.
#   bench/startup_vs_sort.sh BUILD_DIR [ENTRIES] [SECTIONS] [RUNS] [--short]
#   (TRELVANA_EXE: another executable than BUILD_DIR/trelvana; defaults: 1000000 20 5; --short: 2000 entries in 2 sections, one run, only checks that
#   it works)
set -euo pipefail
build=${1:?usage: startup_vs_sort.sh BUILD_DIR [ENTRIES] [SECTIONS] [RUNS] [--short]}
entries=${2:-1000000}
sections=${3:-20}
runs=${4:-5}
if [ "${*: -1}" = --short ]; then entries=2000 sections=2 runs=1; fi
for tool in Xvfb xclip /usr/bin/time iconv; do
  command -v "$tool" >/dev/null || { echo "startup_vs_sort.sh: $tool is missing (scripts/deps.sh)"; exit 77; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/trelvana_bench.XXXXXX")
xvfb_pid="" app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

now_us() { echo "${EPOCHREALTIME//[!0-9]/}"; }

prog=$work/prog
mkdir -p "$prog"
cp "${TRELVANA_EXE:-$build/trelvana}" "$prog/trelvana"
"$build/bench/generate_glossary" "$prog/Texts" "$entries" "$sections" 1 >/dev/null

# shellcheck disable=SC1003 # '\\' is a backslash for tr, no quote
mapfile -t files < <(LC_ALL=C grep -av '^/' "$prog/Texts/Files.list" | tr -d '\r' | cut -f3 |
  grep -av '^$' | tr '\\' '/' | sed "s|^|$prog/Texts/|")
bytes=$(cat "$prog/Texts/Files.list" "${files[@]}" | wc -c)

# A term whose Orig occurs once in the whole glossary (letter case aside), and its
# translation, in UTF-8 as the clipboard carries them.
pair=$(cat "${files[@]}" | tr -d '\r' | LC_ALL=C awk -F'\t' '
  !/^\// && NF >= 2 && $2 != "" { k = toupper($1); n[k]++; t[k] = $2; o[k] = $1 }
  END { for (k in n) if (n[k] == 1 && length(k) > 10) print o[k] "\t" t[k] }' |
  LC_ALL=C sort | awk 'NR == 1' | iconv -f CP1250 -t UTF-8)
[ -n "$pair" ] || { echo "startup_vs_sort.sh: no unique term in the glossary"; exit 1; }
term=${pair%%$'\t'*}
tran=${pair#*$'\t'}

fifo=$work/display
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 250); do grep -q '^[0-9]' "$fifo" 2>/dev/null && break; sleep 0.02; done
number=$(head -n1 "$fifo" | tr -dc 0-9)
[ -n "$number" ] || { echo "startup_vs_sort.sh: Xvfb did not start"; exit 1; }
export DISPLAY=":$number"
export QT_QPA_PLATFORM=xcb

echo "cores (nproc): $(nproc); load: $(uptime | sed 's/.*load average: //')"
echo "$entries entries in $sections sections, $(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1048576 }') MiB of files; term '$term'"
tab=$(printf '\t')
: >"$work/figures"
for run in $(seq "$runs"); do
  printf '%s' "$term" | xclip -selection clipboard -i
  t0=$(now_us)
  "$prog/trelvana" >"$work/app.log" 2>&1 &
  app_pid=$!
  answered=""
  for _ in $(seq 12000); do
    if [ "$(xclip -selection clipboard -o 2>/dev/null)" = "$tran" ]; then answered=$(now_us); break; fi
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.002
  done
  [ -n "$answered" ] || { echo "startup_vs_sort.sh: no translation on the clipboard"; cat "$work/app.log"; exit 1; }
  peak=$(awk '/^VmHWM/ { print $2 }' "/proc/$app_pid/status")
  sleep 0.3  # the window settles; memory after loading
  rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$app_pid/status")
  kill -KILL "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
  /usr/bin/time -f "%e %M" -o "$work/time" env LC_ALL=C sort --parallel=1 -u -t "$tab" -k1,2 \
    "${files[@]}" >/dev/null
  read -r sort_s sort_kb <"$work/time"
  ms=$(((answered - t0) / 1000))
  echo "run $run: program $ms ms, peak $((peak / 1024)) MiB, after loading $((rss / 1024)) MiB; sort $sort_s s, $((sort_kb / 1024)) MiB"
  echo "$ms $peak $rss $sort_s $sort_kb" >>"$work/figures"
done
awk -v bytes="$bytes" '
  function median(a, n,   i, j, t) {
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  { p[NR] = $1 / 1000; pk[NR] = $2; r[NR] = $3; s[NR] = $4 > 0 ? $4 : 0.005; sk[NR] = $5; q[NR] = p[NR] / s[NR] }
  END {
    mp = median(p, NR); ms = median(s, NR); mk = median(pk, NR); mr = median(r, NR); msk = median(sk, NR)
    printf "medians: program %.3f s, sort %.3f s; program / sort %.2f (median of the runs'"'"' ratios %.2f)\n", mp, ms, mp / ms, median(q, NR)
    printf "memory: program peak %.1f MiB (%.2fx the files), after loading %.1f MiB (%.2fx); sort %.1f MiB (%.2fx)\n",
      mk / 1024, mk * 1024 / bytes, mr / 1024, mr * 1024 / bytes, msk / 1024, msk * 1024 / bytes
  }' "$work/figures"
