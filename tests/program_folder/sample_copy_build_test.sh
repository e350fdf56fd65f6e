#!/usr/bin/env bash
# The build's copy of the sample glossary (the trelvana_texts target runs this tool): a first
# build copies it, an edit made there and a section added to its Files.list survive the next
# build, and a deleted build/Texts gets a fresh sample.
#   sample_copy_build_test.sh TRELVANA_COPY_SAMPLE SAMPLE_TEXTS
set -uo pipefail
tool=${1:?usage: sample_copy_build_test.sh TOOL SAMPLE_TEXTS}
sample=${2:?usage: sample_copy_build_test.sh TOOL SAMPLE_TEXTS}
work=$(mktemp -d "${TMPDIR:-/tmp}/trelvana_sample.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }
texts=$work/build/Texts
mkdir -p "$work/build"

"$tool" "$sample" "$texts" || fail "the first build's copy failed"
diff -r "$sample" "$texts" >/dev/null || fail "the first build did not copy the sample whole"

printf 'Dragonling\tDráček\r\n' | iconv -f UTF-8 -t CP1250 >>"$texts/items.txt"
printf 'Moje\tMoje\tmine.txt\r\n' >>"$texts/Files.list"
printf 'Mine\tMoje\r\n' >"$texts/mine.txt"
edited=$(cat "$texts/items.txt" "$texts/Files.list" | md5sum)
rm "$texts/spells.txt"
"$tool" "$sample" "$texts" || fail "the second build's copy failed"
[ "$(cat "$texts/items.txt" "$texts/Files.list" | md5sum)" = "$edited" ] ||
  fail "the second build overwrote the user's edits"
[ -e "$texts/spells.txt" ] && fail "the second build put back a file the user removed"
[ -e "$texts/mine.txt" ] || fail "the user's own section file is gone"

rm -rf "$texts"
"$tool" "$sample" "$texts" || fail "the copy into a deleted build/Texts failed"
diff -r "$sample" "$texts" >/dev/null || fail "a deleted build/Texts did not get a fresh sample"
if [ $failed -eq 0 ]; then echo "PASS: the build keeps the user's glossary"; fi
exit $failed
