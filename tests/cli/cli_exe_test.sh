#!/usr/bin/env bash
# The real executable's lookups with no display: exit codes, a closed pipe, a terminal on
# standard input, nothing written, and the installed sample read in place before a first start.
#   cli_exe_test.sh TRELVANA_EXE
set -uo pipefail
exe=${1:?usage: cli_exe_test.sh TRELVANA_EXE}
work=$(mktemp -d "${TMPDIR:-/tmp}/trelvana_cli.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }
# No display and a platform plugin that does not exist: any Qt GUI start would fail loudly.
run() { env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=none-such "$exe" "$@"; }

home=$work/home
mkdir -p "$home/Texts"
printf 'Předměty\tPředměty\titems.txt\r\n' | iconv -f UTF-8 -t CP1250 >"$home/Texts/Files.list"
printf 'Sword\tMeč\r\nČas\tdoba\r\nShield\tŠtít\r\n' | iconv -f UTF-8 -t CP1250 >"$home/Texts/items.txt"
export TRELVANA_HOME=$home
# Every entry, and each file's size and time: the folders' own times change with the test's own
# moves and are left out.
folder_state() { find "$1" \( -type f -printf '%p %s %T@\n' \) -o -printf '%p\n' | sort; }
before=$(folder_state "$home")

check() {  # expected-status expected-stdout args...
  local want=$1 out=$2
  shift 2
  local got status
  got=$(run "$@" 2>"$work/err")
  status=$?
  [ "$status" = "$want" ] || fail "${*:0:60} gave status $status, not $want"
  [ "$got" = "$out" ] || fail "${*:0:60} printed '${got:0:200}', not '$out'"
}
check 0 "*	Sword	Meč	Předměty" --find Sword
check 0 "Meč" --answer "SWORD"
check 1 "" --answer nothing
check 1 "" --find "   "
check 2 "" --find
grep -q '^Usage: trelvana' "$work/err" || fail "--find without text gave no usage line"
check 2 "" --bogus
grep -q "unknown option '--bogus'" "$work/err" || fail "no message for --bogus"
check 2 "" --find a --section Zbraně
grep -q "'Zbraně'" "$work/err" || fail "the unknown section is not named"
# A query of 1 MB (too long for an argument) and NUL bytes on a line of standard input.
got=$( (head -c 1048576 /dev/zero | tr '\0' x; printf '\nsword\0\0x\n') | run --stdin)
[ "$got" = $'\n*\tSword\tMeč\tPředměty' ] || fail "1 MB and NUL lines gave '${got:0:200}'"

# A long line of standard input is held at most twice over, plain or as JSON: one word, many
# short words. The figure is peak memory, not time; a sanitizer's quarantine keeps what is
# freed, so a sanitized build is not measured.
# (Clang links the sanitizer's runtime in: the executable itself names it.)
if [ -x /usr/bin/time ] && ! grep -qa __asan_init "$exe"; then
  peak() { /usr/bin/time -f %M env -u DISPLAY -u WAYLAND_DISPLAY "$exe" "$@" 2>&1 >/dev/null | tail -n1; }
  base=$(peak --stdin </dev/null)
  size=$((48 * 1024 * 1024))
  for kind in word words; do
    if [ $kind = word ]; then head -c $size /dev/zero | tr '\0' x >"$work/long"
    else head -c $size /dev/zero | sed 's/\x0\x0/a /g' | tr '\0' a >"$work/long"; fi
    echo >>"$work/long"
    for json in "" --json; do
      used=$(peak --stdin $json <"$work/long")
      [ $((used - base)) -le $((size * 9 / 4 / 1024)) ] ||
        fail "a line of $size bytes ($kind $json) took $((used - base)) KiB more than none"
    done
  done
fi

# A reader that goes away early: a quiet end, no signal, no text.
run --find "" 2>"$work/err" | head -n1 >/dev/null
status=${PIPESTATUS[0]}
[ "$status" = 0 ] || fail "a closed pipe gave status $status"
[ -s "$work/err" ] && fail "a closed pipe printed: $(cat "$work/err")"
run --stdin < <(yes sword | head -n 20000) 2>"$work/err" | head -n1 >/dev/null
[ "${PIPESTATUS[0]}" = 0 ] || fail "--stdin into a closed pipe did not end quietly"
[ -s "$work/err" ] && fail "--stdin into a closed pipe printed: $(cat "$work/err")"

# A terminal on standard input: each answer comes before the next line is typed.
if command -v script >/dev/null; then
  got=$( (printf 'sword\n'; sleep 0.3; printf 'shield\n'; sleep 0.3; printf '\004') |
    script -qec "env -u DISPLAY -u WAYLAND_DISPLAY TRELVANA_HOME=$home $exe --stdin" /dev/null |
    tr -d '\r' | grep -c 'Předměty')
  [ "$got" = 2 ] || fail "--stdin on a terminal answered $got of 2 lines"
fi

# Missing Files.list: the window's text, status 2, and no substitute written.
mv "$home/Texts/Files.list" "$work/list"
check 2 "" --find a
grep -q 'Nebyl nalezen soubor Files.list' "$work/err" || fail "missing Files.list: $(cat "$work/err")"
[ -e "$home/Texts/Files.list" ] && fail "a substitute Files.list was written"
mv "$work/list" "$home/Texts/Files.list"
[ "$(folder_state "$home")" = "$before" ] || fail "the program folder changed"

# Installed layout before the first start: the sample is read in place, nothing is created.
unset TRELVANA_HOME
prefix=$work/usr
mkdir -p "$prefix/bin" "$prefix/share/trelvana"
cp "$exe" "$prefix/bin/trelvana"
cp -r "$home/Texts" "$prefix/share/trelvana/Texts"
got=$(HOME=$work/user XDG_DATA_HOME='' XDG_CONFIG_HOME='' env -u DISPLAY -u WAYLAND_DISPLAY \
  "$prefix/bin/trelvana" --answer sword)
[ "$got" = "Meč" ] || fail "installed sample: '$got'"
# --help names the sample this executable's first start would copy, with its real prefix.
got=$(env -u DISPLAY "$prefix/bin/trelvana" --help)
grep -qF "where the first start copies $prefix/share/trelvana/Texts;" <<<"$got" ||
  fail "--help does not name the installed sample: $got"
grep -q '<prefix>' <<<"$got" && fail "--help still prints <prefix>"
[ -e "$work/user" ] && fail "the lookup created the user's folders"

# Sections that the settings untick: a note on a terminal's standard error, none in a pipe.
printf 'Předměty a výbava\tPředměty\titems.txt\r\nKouzla a dovednosti\tKouzla\tspells.txt\r\n' |
  iconv -f UTF-8 -t CP1250 >"$home/Texts/Files.list"
printf 'Fireball\tOhnivá koule\r\n' | iconv -f UTF-8 -t CP1250 >"$home/Texts/spells.txt"
printf '[Options]\r\nKouzla=0\r\n' >"$home/trelvana.ini"
export TRELVANA_HOME=$home
check 1 "" --answer fireball
[ -s "$work/err" ] && fail "a note in a pipe: $(cat "$work/err")"
check 0 "Ohnivá koule" --answer fireball --section "Kouzla a dovednosti"
check 2 "" --find a --section Zbraně
grep -qF "'Předměty' (Předměty a výbava), 'Kouzla' (Kouzla a dovednosti)" "$work/err" ||
  fail "the valid sections are not listed: $(cat "$work/err")"
if command -v script >/dev/null; then
  printf 'msgid "Fireball"\nmsgstr "Ohnivá koule"\n' >"$work/spells.po"
  for args in "--find fireball" "--answer sword" "--check $work/spells.po"; do
    got=$(script -qec "env -u DISPLAY -u WAYLAND_DISPLAY TRELVANA_HOME=$home $exe $args \
      >/dev/null" /dev/null </dev/null | tr -d '\r')
    [ "$got" = "trelvana: 1 of 2 sections are not searched, as the window's settings untick them;\
 --all-sections searches every section, --section NAME the ones named" ] ||
      fail "$args on a terminal noted '$got'"
  done
  got=$(script -qec "env -u DISPLAY TRELVANA_HOME=$home $exe --find fire --all-sections" \
    /dev/null </dev/null | tr -d '\r')
  [ "$got" = $'\tFireball\tOhnivá koule\tKouzla' ] || fail "--all-sections on a terminal: '$got'"
fi

[ $failed = 0 ] && echo "cli_exe_test: all checks passed"
exit $failed
