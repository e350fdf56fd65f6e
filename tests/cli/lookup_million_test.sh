#!/usr/bin/env bash
# The real executable over a generated glossary of 1,000,000 entries: for a few words and
# options, one query's lookup (which reads only what it finds) prints byte for byte what the
# whole glossary's lookup (--stdin's) prints, as lines, as JSON and as the answer.
#   lookup_million_test.sh TRELVANA_EXE GENERATE_GLOSSARY [ENTRIES]
set -uo pipefail
exe=${1:?usage: lookup_million_test.sh TRELVANA_EXE GENERATE_GLOSSARY [ENTRIES]}
generate=${2:?usage: lookup_million_test.sh TRELVANA_EXE GENERATE_GLOSSARY [ENTRIES]}
entries=${3:-1000000}
work=$(mktemp -d "${TMPDIR:-/tmp}/trelvana_million.XXXXXX")
trap 'rm -rf "$work"' EXIT
export TRELVANA_HOME=$work
unset DISPLAY WAYLAND_DISPLAY
"$generate" "$work/Texts" "$entries" 20 1 >/dev/null || { echo "FAIL: the generator"; exit 1; }
failed=0
checked=0
words=(sword Sword "fire sword" "meč ohně" Zanorigul rusty "of the" zzqx)
for options in "" "--prefix" "--source" "--translation --prefix" "--contains --all-sections"; do
  # The whole glossary's lookup once for all the words; one query's lookup for each word.
  # shellcheck disable=SC2086 # the options are words
  printf '%s\n' "${words[@]}" | "$exe" --stdin $options >"$work/whole"
  # shellcheck disable=SC2086
  printf '%s\n' "${words[@]}" | "$exe" --stdin --json $options >"$work/whole.json"
  for f in find find.json answers; do : >"$work/$f"; done
  for word in "${words[@]}"; do
    # shellcheck disable=SC2086
    { "$exe" --find "$word" $options; echo; } >>"$work/find"
    # shellcheck disable=SC2086
    "$exe" --find "$word" --json $options >>"$work/find.json"
    # shellcheck disable=SC2086
    { "$exe" --answer "$word" $options; echo "."; } >>"$work/answers"
    checked=$((checked + 1))
  done
  # Each block of the whole lookup's lines ends with an empty line; its last exact match's
  # translation is the answer.
  awk -F'\t' '$0 == "" { if (a != "") print a; print "."; a = ""; next } $1 == "*" { a = $3 }' \
    "$work/whole" >"$work/expected_answers"
  cmp -s "$work/find" "$work/whole" || { echo "FAIL: --find $options differs"; failed=1; }
  cmp -s "$work/find.json" "$work/whole.json" || { echo "FAIL: --find --json $options differs"; failed=1; }
  cmp -s "$work/answers" "$work/expected_answers" ||
    { echo "FAIL: --answer $options differs"; diff "$work/answers" "$work/expected_answers" | head; failed=1; }
done
[ $failed = 0 ] && echo "lookup_million_test: $checked queries agree over $entries entries"
exit $failed
