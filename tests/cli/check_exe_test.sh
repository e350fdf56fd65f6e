#!/usr/bin/env bash
# trelvana --check through the real executable: one small translated file per format against a
# small glossary, each output form, the section rules, the ignore file, the dictionary missing,
# every exit code, bad files; nothing written, no display.
#   check_exe_test.sh TRELVANA_EXE
set -uo pipefail
exe=$(realpath "${1:?usage: check_exe_test.sh TRELVANA_EXE}")
work=$(mktemp -d "${TMPDIR:-/tmp}/trelvana_check.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }
run() { env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=none-such timeout 20 "$exe" "$@"; }
cp1250() { iconv -f UTF-8 -t CP1250; }

home=$work/home
mkdir -p "$home/Texts"
printf 'Zbraně\tZbraně\tzbrane.txt\r\nPostavy\tPostavy\tpostavy.txt\r\nStaré\tStaré\tstare.txt\r\nVypnuté\tVypnuté\tvypnute.txt\r\n' |
  cp1250 >"$home/Texts/Files.list"
printf 'Sword\tMeč\r\nShield\tŠtít\r\nFire bolt\tOhnivá střela\r\nFire\tOheň\r\nHealth Potion\tLektvar zdraví\r\nBat\tNetopýr\r\nYes\tAno\r\n' |
  cp1250 >"$home/Texts/zbrane.txt"
printf 'Black Knight\tČerný rytíř\r\nEye\tOko\r\n' | cp1250 >"$home/Texts/postavy.txt"
printf 'Shield\tPavéza\r\n' | cp1250 >"$home/Texts/stare.txt"
printf 'Swing\tMáchni\r\n' | cp1250 >"$home/Texts/vypnute.txt"
printf '[Options]\r\n' >"$home/trelvana.ini"
printf 'Vypnuté=0\r\n' | cp1250 >>"$home/trelvana.ini"
export TRELVANA_HOME=$home

f=$work/files
mkdir -p "$f"
cat >"$f/cs.po" <<'PO'
msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"
"Plural-Forms: nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;\n"

msgctxt "Items,Sword"
msgid "Attack with the Sword"
msgstr "Zaútoč mečem"

msgctxt "Quest,Knight"
msgid "Defeat the Black Knight"
msgstr "Poraz rytíře"

#, fuzzy
msgid "Cast Fire bolt"
msgstr "Sešli cosi"

msgid "%d Health Potion"
msgid_plural "%d Health Potions"
msgstr[0] "%d lektvar zdraví"
msgstr[1] "%d lektvary "
"zdraví"
msgstr[2] "%d lahví"

#~ msgid "Sword"
#~ msgstr "Nic"

msgid "Combat"
msgstr "Boj"

msgid "Raise the Shield"
msgstr "Zvedni pavézu"

msgid "Yes"
msgstr "Jo"

msgid "Swing"
msgstr "Mávni"
PO
cat >"$f/ui.xlf" <<'XLF'
<?xml version="1.0" encoding="UTF-8"?>
<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">
 <file source-language="en" target-language="cs" datatype="plaintext" original="ui">
  <body>
   <trans-unit id="sword">
    <source>Attack with the <g id="1">Sw</g>ord</source>
    <target>Zaútoč <g id="1">meč</g>em</target>
   </trans-unit>
   <trans-unit id="knight">
    <source>Defeat the Black<x id="1"/> Knight<ph id="2">{0}</ph></source>
    <target>Poraz <ph id="1">Černého</ph> rytíře</target>
   </trans-unit>
   <trans-unit id="fixed" translate="no">
    <source>Sword</source>
    <target>Sword</target>
   </trans-unit>
  </body>
 </file>
</xliff>
XLF
cat >"$f/quest.xliff" <<'XLF'
<?xml version="1.0" encoding="UTF-8"?>
<xliff version="2.0" xmlns="urn:oasis:names:tc:xliff:document:2.0" srcLang="en" trgLang="cs">
 <file id="f1">
  <unit id="u1">
   <segment id="s1"><source>Raise the <pc id="1">Shield</pc></source><target>Zvedni <pc id="1">štít</pc></target></segment>
   <segment><source>Cast Fire bolt</source><target>Sešli <ph id="2"/>střelu</target></segment>
  </unit>
  <unit id="u2" translate="no"><segment><source>Sword</source><target>Sword</target></segment></unit>
 </file>
</xliff>
XLF
printf '\xEF\xBB\xBFid;source;target\r\nk1;"Sword; Shield";"Meč; štít"\r\nk2;"The ""Black Knight""";"Ten ""rytíř"""\r\nk3;"Health\r\nPotions";"Lektvary\r\nzdraví"\r\nk4;Sword;\r\nk5;Sword;mec\r\nk6;Black\\nKnight;Černý\\nrytíř\r\nk7;Raise the Shield;Zvedni meč\r\n' >"$f/strings.csv"
printf 'key;Text;Translation\nk1;Sword;Nic\n' >"$f/cols.csv"
printf 'msgid "Look with one eye"\nmsgstr "Pohlédni okem"\n' >"$f/eye.po"
printf 'msgid "Swing"\nmsgstr "Máchni"\n' >"$f/fine.po"
: >"$f/empty.po"
printf '# interface words on every line\n*\tYes\n*\tNo\n*\tBack\n' >"$f/ignore.tsv"
printf '*\tYes\nno tab\n' >"$f/bad_ignore.tsv"
printf '<?xml version="1.0"?>\n<xliff version="1.2">\n<file><body>\n<trans-unit id="a"><source>x</target>\n' >"$f/broken.xlf"
printf '<?xml version="1.0"?>\n<!DOCTYPE x [<!ENTITY e SYSTEM "file:///etc/passwd">]>\n<xliff version="1.2"><file><body><trans-unit id="a"><source>Sword &e;</source><target>Meč</target></trans-unit></body></file></xliff>\n' >"$f/entity.xlf"
printf 'msgid "Sword\nmsgstr "Meč"\n' >"$f/open.po"
printf 'msgid "Sword"\nmsgstr "Nic"\n\nmsgid "Shield\nmsgstr "Štít"\n' >"$f/late.po"
printf 'source,target\n"Sword,Meč\n' >"$f/open.csv"
head -c 4096 /dev/urandom >"$f/random.po"
printf 'Sword\tMeč\n' >"$f/table.doc"
mkfifo "$f/fifo.po"
mkdir "$f/folder.po"
folder_state() { find "$1" \( -type f -printf '%p %s %T@\n' \) -o -printf '%p\n' | sort; }
before=$(folder_state "$work")

# expected-status, then grep patterns the output (stdout and stderr together) must hold, "--",
# then the arguments. A pattern starting with "!" must not be there.
check() {
  local want=$1
  shift
  local patterns=()
  while [ "$1" != "--" ]; do patterns+=("$1"); shift; done
  shift
  local out status
  out=$(cd "$f" && run "$@" 2>&1)
  status=$?
  [ "$status" = "$want" ] || fail "$* gave status $status, not $want: ${out:0:400}"
  for p in "${patterns[@]}"; do
    if [ "${p:0:1}" = "!" ]; then
      grep -qF -- "${p:1}" <<<"$out" && fail "$* printed '${p:1}': ${out:0:600}"
    else
      grep -qF -- "$p" <<<"$out" || fail "$* did not print '$p': ${out:0:600}"
    fi
  done
}

# PO: msgctxt as the id, the msgstr line, the plural index, fuzzy, obsolete and header skipped,
# an unticked section not checked.
check 1 "cs.po:12 Quest,Knight" "Black Knight → Černý rytíř (Postavy)" "cs.po:23 [2]" \
  "cs.po:35" "nálezů 3" "přeskočeno 1" "sekce: Zbraně, Postavy, Staré" "!cs.po:8" "!Fire bolt" \
  "!Máchni" "!Combat" -- --check cs.po
check 1 "Fire bolt → Ohnivá střela (Zbraně)" "nálezů 4" "přeskočeno 0" -- --check cs.po --include-fuzzy
check 1 "nálezů 2" "ignorováno 1" "!cs.po:35" -- --check cs.po --ignore ignore.tsv
check 1 "Swing → Máchni (Vypnuté)" -- --check cs.po --all-sections
check 1 "Shield → Štít (Zbraně)" "sekce: Zbraně" "!Pavéza" "!Knight" -- --check cs.po --section Zbraně
check 0 "nálezů 0" -- --check fine.po
check 0 "řetězců zkontrolováno 0" -- --check empty.po
# XLIFF 1.2 and 2.0: inline markup, translate="no", segment ids.
check 1 "ui.xlf:9 knight" "přeskočeno 1" "nálezů 1" "!ui.xlf:5" -- --check ui.xlf
check 1 "quest.xliff:4 u1/2" "Fire bolt" "nálezů 1" "přeskočeno 1" -- --check quest.xliff
# Delimited text: a mark, ";", quotes, a line break, an empty target, escapes as blanks.
check 1 "strings.csv:3 k2" "strings.csv:8 k5" "nepřeloženo 1" "nálezů 3" \
  "Štít (Zbraně) | Pavéza (Staré)" "!k1" "!k3" "!k6" -- --check strings.csv
# --columns names the columns a header row does not; without it columns 1 and 2 are read.
check 1 "cols.csv:2" "nálezů 1" -- --check cols.csv --columns Text,Translation
check 1 "cols.csv:2" "nálezů 1" -- --check cols.csv --columns 2,3
check 0 "nálezů 0" -- --check cols.csv
check 2 "cols.csv" -- --check cols.csv --columns Nic,Translation

# Several files: a summary each and one in total; a file that fails still lets the rest run,
# and 2 wins over 1.
check 1 "Celkem (souborů: 2)" "nálezů 6" -- --check cs.po strings.csv
check 2 "nalezeno.po" "cs.po:12" -- --check cs.po nalezeno.po

# Errors: each names its file (and its line where it has one), never hangs.
check 2 "broken.xlf:4" -- --check broken.xlf
check 2 "open.po:" -- --check open.po
# A file broken after a finding reports only its error; the files after it still count.
check 2 "late.po:4" "!late.po:2" "!Sword → Meč" -- --check late.po
check 2 "late.po:4" "nálezů 3" "!nálezů 4" -- --check late.po cs.po
check 2 "open.csv:2" -- --check open.csv
check 2 "random.po" -- --check random.po
check 2 "table.doc" -- --check table.doc
check 2 "fifo.po" -- --check fifo.po
check 2 "folder.po" -- --check folder.po
check 2 "bad_ignore.tsv:2" -- --check cs.po --ignore bad_ignore.tsv
check 2 "Usage: trelvana" -- --check
check 2 "'Nic'" -- --check cs.po --section Nic
out=$(cd "$f" && run --check entity.xlf 2>&1)
grep -q root <<<"$out" && fail "an external entity was read: $out"
TRELVANA_HOME=$work/nothing check 2 "Files.list" -- --check cs.po

# JSON Lines parsed back with their Czech letters; TSV with its header.
out=$(cd "$f" && run --check --json cs.po ui.xlf quest.xliff strings.csv)
[ $? = 1 ] || fail "--json gave another status"
python3 - "$out" <<'PY' || fail "--json: $out"
import json, sys
lines = [json.loads(l) for l in sys.argv[1].splitlines()]
findings, summary = lines[:-1], lines[-1]["summary"]
assert summary["files"] == 4 and summary["findings"] == len(findings) == 8, summary
assert summary["sections"] == ["Zbraně", "Postavy", "Staré"], summary
knight = next(f for f in findings if f["id"] == "Quest,Knight")
assert knight["expected"] == [{"translation": "Černý rytíř", "section": "Postavy"}], knight
assert knight["line"] == 12 and knight["plural"] is None and knight["target"] == "Poraz rytíře"
potion = next(f for f in findings if f["plural"] == 2)
assert potion["id"] is None and potion["source"] == "%d Health Potions", potion
PY
out=$(cd "$f" && run --check --tsv strings.csv 2>/dev/null)
[ "$(head -n1 <<<"$out")" = $'file\tline\tid\tplural\tterm\texpected\tsource\ttarget' ] ||
  fail "--tsv header: $out"
grep -qF $'strings.csv\t3\tk2\t\tBlack Knight\tČerný rytíř (Postavy)\tThe "Black Knight"\tTen "rytíř"' <<<"$out" ||
  fail "--tsv row: $out"

# The dictionary: "okem" is a form of "oko" only Hunspell knows. Without it (hidden in a mount
# namespace of our own) only the prefix rule applies, and the run says so once.
if [ -e /usr/share/hunspell/cs_CZ.dic ]; then
  check 0 "nálezů 0" "!hunspell-cs" -- --check eye.po
  if unshare -m true 2>/dev/null; then
    out=$(cd "$f" && unshare -m sh -c 'mount -t tmpfs none /usr/share/hunspell && exec "$@"' sh \
      env -u DISPLAY "$exe" --check eye.po 2>&1)
    status=$?
    [ "$status" = 1 ] || fail "without the dictionary: status $status: $out"
    [ "$(grep -c 'hunspell-cs' <<<"$out")" = 1 ] || fail "no single note on the dictionary: $out"
    grep -qF "Eye → Oko" <<<"$out" || fail "without the dictionary: $out"
  else
    echo "SKIP: no mount namespace here to hide the dictionary"
  fi
else
  echo "SKIP: hunspell-cs is not installed"
fi

[ "$(folder_state "$work")" = "$before" ] || fail "a file or folder changed"
exit $failed
