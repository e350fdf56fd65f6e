#!/usr/bin/env bash
# desktop_test.sh CASE [x11|sway|weston|none]: one end-to-end case of the real program on a
# real display server: Xvfb (the default), headless sway (Wayland with data-control), headless
# weston (Wayland without it) or none at all (wayland_desktop.sh has the Wayland parts).
#
# Each case starts its own server (no window manager on X11; openbox for "wm_bounds"), copies
# the executable into a fresh program folder with a glossary (never the folder beside
# build/trelvana, so its settings file is never touched), and works the clipboard with xclip and
# x_helper as other programs would, and the
# keyboard and mouse with xdotool. It looks at the program from outside only: the clipboard,
# its window, and the settings file that closing the window writes.
#
# Environment: TRELVANA_EXE, X_HELPER, WL_HELPER, SAMPLE_TEXTS (data/Texts), SHOTS (screenshot
# folder), GUIDE_SHOTS (the guide's pictures, for the case "screenshots"), GENERATOR
# (bench/generate_glossary, for the case "latency_1m").
set -uo pipefail

case_name=${1:?usage: desktop_test.sh CASE [x11|sway|weston|none]}
desktop=${2:-x11}
if [ "$desktop" = x11 ]; then
  for tool in Xvfb xclip xdotool; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/deps.sh)"; exit 1; }
  done
fi

# Paths given relative to where the test starts hold also after a case changes its folder.
for var in TRELVANA_EXE X_HELPER WL_HELPER SAMPLE_TEXTS SHOTS GUIDE_SHOTS GENERATOR; do
  if [ -n "${!var:-}" ] && [[ ${!var} != /* ]]; then printf -v "$var" '%s' "$PWD/${!var}"; fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/trelvana_desktop.XXXXXX")
prog="$work/prog"
ini="$prog/trelvana.ini"
xvfb_pid=""
server_pid=""
app_pid=""
failed=0

cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  # Ending the server ends every client of it, xclip and x_helper children included.
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  failed=1
  if [ "$desktop" = x11 ] && [ -n "${DISPLAY:-}" ] && [ -n "${SHOTS:-}" ]; then
    mkdir -p "$SHOTS"
    "$X_HELPER" shot Trelvana "$SHOTS/failed-$case_name.png" 2>/dev/null &&
      echo "  window saved in $SHOTS/failed-$case_name.png"
    echo "  windows titled Trelvana: $("$X_HELPER" find Trelvana | wc -l)"
  fi
  if [ -s "$work/app.log" ]; then
    echo "  program output:"
    sed 's/^/    /' "$work/app.log"
  fi
  if [ -s "$work/server.log" ]; then
    echo "  display server's last lines:"
    tail -n 5 "$work/server.log" | sed 's/^/    /'
  fi
}

# shellcheck source=tests/desktop/xvfb.sh
source "$(dirname "$0")/xvfb.sh"

# A program folder with the executable and a copy of `$1` as its Texts folder.
make_program_folder() {
  mkdir -p "$prog"
  cp "$TRELVANA_EXE" "$prog/trelvana"
  cp -r "$1" "$prog/Texts"
}

# Writes the settings file from UTF-8 lines, converted to Windows-1250 with CR LF.
write_settings() {
  printf '%s\r\n' "$@" | iconv -f UTF-8 -t CP1250 >"$ini"
}

# The settings file's "Section/Key=value" lines, in UTF-8.
settings_lines() {
  iconv -f CP1250 -t UTF-8 "$ini" | tr -d '\r' |
    awk '/^\[/ { section = substr($0, 2, index($0, "]") - 2); next } /=/ { print section "/" $0 }'
}

# The stored value of "Section/Key".
stored() {
  settings_lines | awk -v key="$1=" 'index($0, key) == 1 { print substr($0, length(key) + 1) }'
}

# Starts the program with the arguments given.
start_app() {
  env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work" \
    "$prog/trelvana" "$@" >>"$work/app.log" 2>&1 &
  app_pid=$!
}

# Waits until the window stands at the stored bounds 100,100: the start-up sequence moves it
# there as its last step, right before it enables the window.
wait_started() {
  "$X_HELPER" wait Trelvana "${1:-10000}" 100 100 >/dev/null ||
    { fail "the window did not finish its start-up"; return 1; }
  return 0
}

main_window() { "$X_HELPER" wait Trelvana 5000 | head -n1; }

# Only the main window carries the title: an error box would be a second one.
expect_no_error_box() {
  local n
  n=$("$X_HELPER" find Trelvana | wc -l)
  [ "$n" -eq 1 ] || fail "$n windows titled Trelvana (an error box?)"
}

copy() { printf '%s' "$1" | xclip -selection clipboard -i; }
clipboard() { xclip -selection clipboard -o 2>/dev/null; }

# Milliseconds since the epoch.
now_ms() {
  local us=${EPOCHREALTIME//[!0-9]/}
  echo $((us / 1000))
}

# Waits up to $2 seconds for the clipboard to hold $1.
# The sanitizers make the program several times slower: a wait for an answer lasts longer there
# (a wait that must pass quietly, expect_clipboard_stays, does not).
wait_factor=1
[ -n "${ASAN_OPTIONS:-}" ] && wait_factor=5

wait_clipboard() {
  local end=$(($(now_ms) + ${2:-1} * 1000 * wait_factor)) now
  while :; do
    now=$(clipboard)
    [ "$now" = "$1" ] && return 0
    [ "$(now_ms)" -lt "$end" ] || break
    sleep 0.02
  done
  fail "clipboard holds '$now', expected '$1' within ${2:-1} s"
  return 1
}

# Expects the clipboard to hold $1 for $2 seconds.
expect_clipboard_stays() {
  local end=$(($(now_ms) + $2 * 1000)) now
  while [ "$(now_ms)" -lt "$end" ]; do
    now=$(clipboard)
    [ "$now" = "$1" ] || { fail "clipboard changed to '$now', expected it to stay '$1'"; return 1; }
    sleep 0.1
  done
  return 0
}

# Whether the program has ended.
app_ended() { ! kill -0 "$app_pid" 2>/dev/null; }

# Closes the window as a window manager's close button does and waits for the program to end.
close_app() {
  "$X_HELPER" close Trelvana || { fail "no window to close"; return 1; }
  if ! retry 250 app_ended; then
    fail "the program did not end after WM_DELETE_WINDOW"
    return 1
  fi
  wait "$app_pid"
  local rc=$?
  app_pid=""
  [ "$rc" -eq 0 ] || fail "the program ended with status $rc"
  [ -f "$ini" ] || fail "closing wrote no settings file"
}

expect_stored() {
  local got
  got=$(stored "$1")
  [ "$got" = "$2" ] || fail "stored $1 is '$got', expected '$2'"
}

# Clicks at x,y within the main window.
click() {
  local id
  id=$(main_window | cut -d' ' -f1)
  xdotool mousemove --window "$id" --sync "$1" "$2" click 1
}

# Gives the main window the keyboard and presses keys.
keys() {
  local id
  id=$(main_window | cut -d' ' -f1)
  xdotool windowfocus --sync "$id" key --clearmodifiers "$@"
}

# Settings that place the window at 100,100 at the end of start-up, plus extra lines.
settings_at_100() {
  local restore=() options=() line
  for line in "$@"; do
    case "$line" in
    Restore/*) restore+=("${line#Restore/}") ;;
    *) options+=("$line") ;;
    esac
  done
  write_settings "[Options]" "${options[@]}" "[Restore]" "Left=100" "Top=100" \
    "Width=$start_width" "Height=330" "${restore[@]}"
}

# Starts the program and waits for the end of its start-up (at most $1 ms).
start_and_wait() {
  start_app
  wait_started "$@"
}

# The same after writing the settings of settings_at_100 with the lines given.
start_at_100() {
  settings_at_100 "$@"
  start_and_wait
}

# Closes the window (no error box beside it) and expects the stored query $1; a failed
# close is the only non-zero status.
close_with_query() {
  expect_no_error_box
  close_app || return
  expect_stored Restore/SearchedWord "$1"
  return 0
}

# Expects the settings file's lines, as settings_lines gives them, to be those on standard
# input; $1 names the file in the failure.
expect_settings() {
  local expected
  expected=$(cat)
  [ "$(settings_lines)" = "$expected" ] ||
    fail "$1:"$'\n'"$(settings_lines)"$'\n'"expected:"$'\n'"$expected"
}

# Runs the command given every 20 ms until it succeeds, at most $1 times, then once more;
# the status of that last run.
retry() {
  local tries=$1
  shift
  for _ in $(seq "$tries"); do
    "$@" && return 0
    sleep 0.02
  done
  "$@"
}

# Whether the CLIPBOARD owner's window id is $1.
owner_is() { [ "$("$X_HELPER" owner)" = "$1" ]; }

# Another program's copies beyond plain text. On Wayland these are overridden.
copy_stdin() { xclip -selection clipboard -i; }
# Two copies by two programs, one right after the other.
copy_pair() {
  copy "$1"
  copy "$2"
}
copy_png() { printf '\x89PNG\r\n\x1a\n' | xclip -selection clipboard -t image/png -i; }
copy_primary() { printf '%s' "$1" | xclip -selection primary -i; }
# Owns the clipboard with a text, as x_helper's "own" (options --for MS, --hint VALUE).
own_text() { "$X_HELPER" own "$@"; }
# Waits until nobody owns the clipboard.
wait_released() { retry 150 owner_is 0; }
# After remember_program_owner, whether the program owns the clipboard.
remember_program_owner() { program_owner=$("$X_HELPER" owner); }
program_owns() { owner_is "$program_owner"; }
# From mark_writes on: whether the clipboard was written (X11 stamps each write).
mark_writes() { write_stamp=$("$X_HELPER" stamp); }
expect_no_writes() { [ "$("$X_HELPER" stamp)" = "$write_stamp" ] || fail "$1"; }
# Copies $1 and measures until the clipboard holds $2 (at most $3 ms), printing the time.
time_copy() { "$X_HELPER" time-copy "$@"; }
# Where a first start centres the window of 355 x 330 on the screen.
centred_left=462
centred_top=347
# The size the start-up gives the window; on Wayland it is how the end of start-up is seen.
start_width=355

# Rows of the grid, at the design size: the grid starts 32 pixels down, rows are 20 high.
row_y() { echo $((32 + 20 * $1 + 10)); }

# Starts the program in folder $1 in the background, its output in $2; its pid in $!.
launch_in() {
  env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work" \
    "$1/trelvana" >>"$2" 2>&1 &
}

# The topmost window titled Trelvana: x_helper lists the root's children bottom to top.
top_window() { "$X_HELPER" find Trelvana | tail -n1 | cut -d' ' -f1; }

# Waits up to $2 ms for process $1 to end; its status, or 124 when it did not end.
wait_pid() {
  local end=$(($(now_ms) + $2))
  while kill -0 "$1" 2>/dev/null; do
    [ "$(now_ms)" -lt "$end" ] || return 124
    sleep 0.02
  done
  wait "$1"
}

# The program's folder content and settings, to see that nothing was touched.
folder_state() { (cd "$prog" && find . -printf '%p %s %T@\n' | sort && md5sum trelvana.ini); }

# ---- cases

# A term copied elsewhere comes back as its translation; the box takes the term.
case_copy_term() {
  start_at_100 || return
  copy "Horse"
  wait_clipboard "Kůň" 1
  close_with_query "horse"
}

# A spreadsheet cell's copy ends with a line end: the term is answered all the same.
case_spreadsheet_cell() {
  start_at_100 || return
  copy $'Health Potion\n'
  wait_clipboard "Lektvar zdraví" 1
  close_with_query "health potion"
}

# Czech letters in both directions: out as Unicode text, in from Unicode text (lower-cased in
# the box); a term without an exact match leaves the clipboard as the other program set it.
# Text is cut at a NUL; characters that Windows-1250 lacks become "?".
case_czech_round_trip() {
  start_at_100 || return
  copy "Flail"
  wait_clipboard "Řemdih" 1
  copy "Řemdih"
  expect_clipboard_stays "Řemdih" 1
  close_app && expect_stored Restore/SearchedWord "řemdih"
  start_and_wait || return
  printf 'Horse\0Knight' | copy_stdin
  wait_clipboard "Kůň" 1
  copy "Дом😀"
  expect_clipboard_stays "Дом😀" 1
  close_with_query "????"
}

# A section saved as UTF-8 (as editors and spreadsheets save it) answers in Czech: its file is
# read as Windows-1250 text, and a Czech copy finds its terms.
case_utf8_section() {
  iconv -f CP1250 -t UTF-8 "$SAMPLE_TEXTS/items.txt" >"$prog/Texts/items.txt"
  start_at_100 || return
  copy "Flail"
  wait_clipboard "Řemdih" 1
  copy "Řemdih"
  expect_clipboard_stays "Řemdih" 1
  close_with_query "řemdih"
}

# A line appended to a section file while the program runs: the copy that found nothing is
# answered once the program has read the file again, without a restart.
case_reload_appended() {
  start_at_100 || return
  copy "Zzyzx"
  expect_clipboard_stays "Zzyzx" 1
  printf 'Zzyzx\tCvrkot\r\n' >>"$prog/Texts/items.txt"
  local from answered=
  from=$(now_ms)
  while (($(now_ms) - from < 5000)); do
    copy "Zzyzx"
    sleep 0.1
    if [[ $(clipboard) == Cvrkot ]]; then
      answered=1
      break
    fi
  done
  echo "reload: the copy was answered $(($(now_ms) - from)) ms after the line was appended"
  [[ -n $answered ]] || fail "the appended line was never answered"
  close_with_query "zzyzx"
}

# A section file replaced by a FIFO, or by a link to itself, while the window runs: its error
# box stays until it is answered, as every box does.
case_reload_not_a_file() {
  start_at_100 || return
  local kind
  for kind in fifo renamed-fifo loop; do
    case $kind in
      fifo) rm "$prog/Texts/items.txt" && mkfifo "$prog/Texts/items.txt" ;;
      renamed-fifo) mkfifo "$work/fifo" && mv "$work/fifo" "$prog/Texts/items.txt" ;;
      loop) rm "$prog/Texts/items.txt" && ln -s items.txt "$prog/Texts/items.txt" ;;
    esac
    # shellcheck disable=SC2016 # expanded by eval at each try
    retry 250 eval '[ "$("$X_HELPER" find Trelvana | wc -l)" -eq 2 ]' ||
      { fail "$kind: no error box"; return; }
    sleep 2
    [ "$("$X_HELPER" find Trelvana | wc -l)" -eq 2 ] || { fail "$kind: the box closed by itself"; return; }
    xdotool windowfocus --sync "$(top_window)" key Return
    # shellcheck disable=SC2016 # expanded by eval at each try
    retry 250 eval '[ "$("$X_HELPER" find Trelvana | wc -l)" -eq 1 ]' || fail "$kind: Enter left the box"
    rm "$prog/Texts/items.txt"
    cp "$SAMPLE_TEXTS/items.txt" "$prog/Texts/items.txt"
    sleep 1
  done
  close_app
}

# Without an exact match nothing is copied. The PRIMARY selection, a program leaving with its
# copy and a picture are no clipboard text: they leave the box as the user typed it.
case_no_exact_match() {
  start_at_100 || return
  own_text --for 3000 "Sword of" || fail "the helper could not own the clipboard"
  expect_clipboard_stays "Sword of" 1
  if [ "$desktop" = x11 ]; then
    click 100 15
    keys ctrl+a c a t
  else
    # Without xdotool the box gets "cat" from a copy, once the helper has given up.
    wait_released || fail "the clipboard still has an owner"
    copy "Cat"
    wait_clipboard "Kočka" 1
  fi
  copy_primary "Horse"
  # The helper gives up the clipboard (on Wayland, wl-copy clears it): no text.
  if [ "$desktop" = x11 ]; then
    wait_released || fail "the clipboard still has an owner"
  else
    copy_stdin --clear </dev/null
  fi
  copy_png
  sleep 0.5
  close_with_query "cat"
}

# Two copies by other programs in quick succession: the program may answer the first with the
# second's text; X11 then refuses its late write, which must not show an error.
case_quick_copies() {
  start_at_100 || return
  local i
  for i in 1 2 3 4 5; do
    copy_pair "Knight" "Horse"
    wait_clipboard "Kůň" 1
  done
  # X11 refuses a late answer (older than the copy after it): that is no fault, and the
  # program says nothing about it.
  ! grep -q 'Cannot set X11 selection owner' "$work/app.log" ||
    fail "the program reported a refused late write as a warning"
  close_with_query "horse"
}

# 50 copies by other programs within about a second: no freeze, and the last one is answered.
case_fifty_changes() {
  start_at_100 || return
  local i
  for i in $(seq 49); do
    if [ $((i % 2)) -eq 0 ]; then copy "Knight"; else copy "Sword of"; fi
  done
  copy "Horse"
  wait_clipboard "Kůň" 5
  expect_clipboard_stays "Kůň" 1
  close_with_query "horse"
}

# Ctrl+C copies the selected row's translation; Ctrl+V searches the clipboard, also with the
# clipboard search off.
case_grid_keys() {
  start_at_100 "PasteFromClipboard=0" "Restore/SearchedWord=horse" || return
  # The first search's exact match "Horse" was copied as the start-up ended.
  wait_clipboard "Kůň" 1
  # Rows: Horse, Horse riding, Horseshoe, Warhorse. Select the third one and copy it.
  click 60 "$(row_y 3)"
  keys ctrl+c
  wait_clipboard "Podkova" 1
  copy "Warhorse"
  expect_clipboard_stays "Warhorse" 1
  click 60 "$(row_y 1)"
  keys ctrl+v
  wait_clipboard "Válečný oř" 1
  close_with_query "warhorse"
}

# The grid copies only through the program: the keys that X11 counts as copy beside the
# grid's own (F16 and the Copy key) leave another program's copy as it was, where the view's
# own copy would put the current cell there.
case_view_never_copies() {
  start_at_100 "PasteFromClipboard=0" "Restore/SearchedWord=horse" || return
  wait_clipboard "Kůň" 1
  click 60 "$(row_y 3)"
  copy "untouched"
  keys F16
  keys XF86Copy
  expect_clipboard_stays "untouched" 1
  close_with_query "horse"
}

# With "Vyhledávat slova ze schránky" off a copy elsewhere is not searched.
case_clipboard_search_off() {
  start_at_100 "PasteFromClipboard=0" "Restore/SearchedWord=cat" || return
  wait_clipboard "Kočka" 1
  copy "Horse"
  expect_clipboard_stays "Horse" 2
  close_with_query "cat" && expect_stored Options/PasteFromClipboard 0
}

# After its own copy the program stays idle: no search of its own translation, no further
# write, also when the translation equals the term.
case_idle_after_own_copy() {
  start_at_100 || return
  copy "Knight"
  wait_clipboard "Rytíř" 1 || return
  remember_program_owner
  mark_writes
  expect_clipboard_stays "Rytíř" 2
  expect_no_writes "the program wrote the clipboard again"
  # "Hydra" translates as "Hydra": searching its own copy would copy it again and again.
  copy "Hydra"
  retry 50 program_owns || fail "the program did not copy the translation of Hydra"
  mark_writes
  sleep 2
  expect_no_writes "the program copied 'Hydra' more than once"
  close_with_query "hydra"
}

# Text on the clipboard before the start is the first search; a first close writes every key.
case_clipboard_before_start() {
  copy "Horse"
  start_app
  wait_clipboard "Kůň" 5 || return
  expect_no_error_box
  close_app || return
  expect_settings "settings file after a first start" <<EOF
Options/OrigSearch=1
Options/TranSearch=1
Options/FullTextSearch=1
Options/PasteFromClipboard=1
Options/CopyToClipboard=1
Options/TextFileCounts=1
Options/Předměty=1
Options/Kouzla=1
Options/Místa=1
Options/Bytosti=1
Options/Rozhraní=1
Restore/Maximized=0
Restore/Left=$centred_left
Restore/Top=$centred_top
Restore/Width=355
Restore/Height=330
Restore/OrigWidth=130
Restore/TranWidth=139
Restore/SectWidth=66
Restore/SearchedWord=horse
EOF
}

# Closing the window writes back what was stored, changed values included; the section states
# follow the check list.
case_close_writes_settings() {
  write_settings "[Options]" "OrigSearch=1" "TranSearch=0" "FullTextSearch=0" \
    "PasteFromClipboard=1" "CopyToClipboard=0" "Kouzla=0" "Gone=1" \
    "[Restore]" "Left=100" "Top=100" "Width=420" "Height=360" "OrigWidth=150" "TranWidth=160" \
    "SectWidth=70" "SearchedWord=Sword"
  start_and_wait || return
  local geometry
  geometry=$(main_window | cut -d' ' -f4,5)
  [ "$geometry" = "420 360" ] || fail "window is $geometry, expected the stored 420 x 360"
  expect_no_error_box
  close_app || return
  expect_settings "settings file" <<'EOF'
Options/OrigSearch=1
Options/TranSearch=0
Options/FullTextSearch=0
Options/PasteFromClipboard=1
Options/CopyToClipboard=0
Options/TextFileCounts=0
Options/Předměty=1
Options/Kouzla=0
Options/Místa=1
Options/Bytosti=1
Options/Rozhraní=1
Restore/Maximized=0
Restore/Left=100
Restore/Top=100
Restore/Width=420
Restore/Height=360
Restore/OrigWidth=150
Restore/TranWidth=160
Restore/SectWidth=70
Restore/SearchedWord=sword
EOF
}

# A copy that a password manager marks as secret is neither searched nor stored.
case_password_secret() {
  start_at_100 || return
  # The same way of copying without the mark is searched.
  own_text "Horse" || fail "the helper could not own the clipboard"
  wait_clipboard "Kůň" 1
  own_text --hint secret "Knight" || fail "the helper could not own the clipboard"
  expect_clipboard_stays "Knight" 1
  close_with_query "horse" || return
  ! grep -qi knight <<<"$(iconv -f CP1250 -t UTF-8 "$ini")" || fail "the secret is in the settings file"
}

# 10 MB of text on the clipboard: no crash, and the program answers the next copy.
case_ten_megabytes() {
  start_at_100 || return
  local start
  start=$(now_ms)
  head -c 10000000 /dev/zero | tr '\0' 'a' | copy_stdin
  # Let the program take the whole text before the next copy replaces it.
  sleep 1
  copy "Horse"
  wait_clipboard "Kůň" 30 || return
  echo "10 MB copied, 1 s later a term: translated $(($(now_ms) - start - 1000)) ms after the term"
  close_with_query "horse"
}

# One window per program folder: a second start over the same folder brings the first forward
# and ends with 0, touching nothing; another folder runs side by side; a killed first leaves a
# socket behind that does not block the next start; 20 starts at once give one window.
case_second_start() {
  start_at_100 || return
  local first=$app_pid id
  id=$(main_window | cut -d' ' -f1)
  # Another portable copy opens its own window, on top.
  local other="$work/other"
  mkdir -p "$other"
  cp -r "$prog/trelvana" "$prog/Texts" "$other/"
  sed 's/^Left=100/Left=500/' "$ini" >"$other/trelvana.ini"
  launch_in "$other" "$work/other.log"
  local other_pid=$!
  "$X_HELPER" wait Trelvana 10000 500 100 >/dev/null || { fail "no window over another folder"; return; }
  [ "$("$X_HELPER" find Trelvana | wc -l)" -eq 2 ] || fail "not two windows over two folders"
  [ "$(top_window)" != "$id" ] || fail "the other folder's window is not on top"

  local before rc t0
  before=$(folder_state)
  t0=$(now_ms)
  launch_in "$prog" "$work/second.log"
  wait_pid $! 5000
  rc=$?
  [ "$rc" -eq 0 ] || fail "the second start ended with $rc (124: not within 5 s)"
  echo "second start ended after $(($(now_ms) - t0)) ms"
  [ "$("$X_HELPER" find Trelvana | wc -l)" -eq 2 ] || fail "a second start opened a window"
  # shellcheck disable=SC2016 # expanded by eval at each try
  retry 100 eval '[ "$(top_window)" = "$id" ]' || fail "the first window was not raised"
  # shellcheck disable=SC2016 # expanded by eval at each try
  retry 100 eval '[ "$(xdotool getwindowfocus)" = "$id" ]' || fail "the first window has no focus"
  [ "$(folder_state)" = "$before" ] || fail "the second start touched the program folder"

  # A killed first leaves its socket: the next start opens its window.
  kill -KILL "$first"
  wait "$first" 2>/dev/null
  ls "$work"/trelvana-*.socket >/dev/null 2>&1 || fail "no socket left behind to test with"
  # x_helper stops at a window that goes away while it looks.
  # shellcheck disable=SC2016 # expanded by eval at each try
  retry 100 eval '[ "$("$X_HELPER" find Trelvana 2>/dev/null | wc -l)" -eq 1 ]'
  start_and_wait || return
  kill -KILL "$app_pid"
  wait "$app_pid" 2>/dev/null
  app_pid=""
  # shellcheck disable=SC2016 # expanded by eval at each try
  retry 100 eval '[ "$("$X_HELPER" find Trelvana 2>/dev/null | wc -l)" -eq 1 ]'

  # 20 starts at once over one folder: one window, the others end with 0.
  local pids=() pid ended=0
  for _ in $(seq 20); do
    launch_in "$prog" "$work/many.log"
    pids+=($!)
  done
  running() {
    local p n=0
    for p in "${pids[@]}"; do kill -0 "$p" 2>/dev/null && n=$((n + 1)); done
    [ "$n" -le 1 ]
  }
  # The others first: x_helper stops at their short-lived windows.
  retry 250 running
  wait_started || return
  for pid in "${pids[@]}"; do
    if kill -0 "$pid" 2>/dev/null; then
      app_pid=$pid
    elif wait "$pid"; then
      ended=$((ended + 1))
    fi
  done
  [ "$ended" -eq 19 ] || fail "$ended of 20 starts ended with 0, expected 19"
  [ "$("$X_HELPER" find Trelvana | wc -l)" -eq 2 ] || fail "20 starts gave more than one window"
  # The other window must be gone first: closing picks a window by its title.
  kill "$other_pid"
  wait_pid "$other_pid" 5000 >/dev/null || fail "the other folder's program did not end on SIGTERM"
  # shellcheck disable=SC2016 # expanded by eval at each try
  retry 100 eval '[ "$("$X_HELPER" find Trelvana 2>/dev/null | wc -l)" -eq 1 ]'
  close_app
}

# Sends signal $1 to the program and expects it to end with $2 within 5 s.
signal_app() {
  kill -"$1" "$app_pid"
  wait_pid "$app_pid" 5000
  local rc=$?
  app_pid=""
  [ "$rc" -eq "$2" ] || fail "SIG$1 ended the program with $rc, expected $2 (124: not within 5 s)"
}

# A second start while the first one is stopped: no window of its own, one line on standard
# error and a box naming the first one's process id, then status 1.
case_second_start_stopped() {
  start_at_100 || return
  local first=$app_pid id
  id=$(main_window | cut -d' ' -f1)
  kill -STOP "$first"
  launch_in "$prog" "$work/second.log"
  local second=$! box rc
  # shellcheck disable=SC2016 # expanded by eval at each try
  retry 400 eval '[ "$("$X_HELPER" find Trelvana 2>/dev/null | wc -l)" -eq 2 ]' ||
    fail "no box beside the stopped window"
  box=$(top_window)
  grep -qx "trelvana: Trelvana už nad touto složkou běží (proces $first), ale neodpovídá." \
    "$work/second.log" || fail "no line naming process $first: $(cat "$work/second.log")"
  [ "$box" != "$id" ] && xdotool windowfocus --sync "$box" key Return
  wait_pid "$second" 5000
  rc=$?
  [ "$rc" -eq 1 ] || fail "the second start ended with $rc, expected 1 (124: not within 5 s)"
  kill -CONT "$first"
  close_app
}

# A termination signal closes the window as its close button would: an option changed on the
# still open settings panel and the last query are written.
signal_saves() {
  start_at_100 || return
  copy "Horse"
  wait_clipboard "Kůň" 1 || return
  # The settings panel; "Ukládat nalezené překlady do schránky" off.
  local width
  width=$(main_window | cut -d' ' -f4)
  click $((width - 7 - 31)) 15
  sleep 0.3
  click 40 272
  sleep 0.2
  signal_app "$1" 0
  expect_stored Options/CopyToClipboard 0
  expect_stored Restore/SearchedWord horse
  [ "$(settings_lines | wc -l)" -eq 20 ] || fail "the settings file is not whole"
}
case_sigterm_saves() { signal_saves TERM; }
case_sighup_saves() { signal_saves HUP; }

# 100 signals in a row: one close, status 0, a whole file.
case_signal_storm() {
  start_at_100 || return
  copy "Horse"
  wait_clipboard "Kůň" 1 || return
  local pid=$app_pid
  for _ in $(seq 100); do kill -TERM "$pid" 2>/dev/null; done
  signal_app TERM 0
  expect_stored Restore/SearchedWord horse
  [ "$(settings_lines | wc -l)" -eq 20 ] || fail "the settings file is not whole"
}

# A signal while a start-up box waits for its answer ends the program at once, writing nothing.
case_signal_in_startup_box() {
  rm "$prog/Texts/Files.list"
  settings_at_100
  local before
  before=$(folder_state)
  start_app
  "$X_HELPER" wait "Chyba při načítání překladů" 10000 >/dev/null ||
    { fail "no question about the missing Files.list"; return; }
  signal_app TERM 0
  [ "$(folder_state)" = "$before" ] || fail "the program folder changed"
}

# The search box's own Copy and Cut are the program's own copies: never searched, so the
# clipboard keeps the box's text and the box keeps its text (Cut empties it).
case_box_copy_is_own() {
  start_at_100 || return
  copy "Horse"
  wait_clipboard "Kůň" 1 || return
  click 100 15
  keys ctrl+a ctrl+c
  wait_clipboard "horse" 1 && expect_clipboard_stays "horse" 1
  keys ctrl+a c a t ctrl+a ctrl+x
  wait_clipboard "cat" 1 && expect_clipboard_stays "cat" 1
  keys h e a l ctrl+a shift+Delete
  wait_clipboard "heal" 1 && expect_clipboard_stays "heal" 1
  close_with_query ""
}

# Ctrl+C on a message box puts its caption, text and buttons on the clipboard as the
# program's own copy: the clipboard keeps that text and nothing answers it.
case_message_box_copy() {
  rm "$prog/Texts/Files.list"
  settings_at_100
  start_app
  local box
  box=$("$X_HELPER" wait "Chyba při načítání překladů" 10000 | head -n1)
  [ -n "$box" ] || { fail "no question about the missing Files.list"; return; }
  local rule=--------------------------- expected
  expected=$(printf '%s\n' "$rule" "Chyba při načítání překladů" "$rule" \
    "Nebyl nalezen soubor Files.list (z podsložky Texts). Tento soubor obsahuje seznam souborů s překlady a je proto nezbytný pro správný běh programu. Chcete, aby se program pokusil vytvořit náhradní seznam?" \
    "$rule" "Ano   Ne   " "$rule")
  xdotool windowfocus --sync "$box" key --clearmodifiers ctrl+c
  wait_clipboard "$expected" 2 && expect_clipboard_stays "$expected" 1
  signal_app TERM 0
}

# A box's window title is its caption alone, with nothing of the program's name added.
case_box_caption() {
  rm "$prog/Texts/Files.list"
  start_app
  "$X_HELPER" wait "Chyba při načítání překladů" 10000 >/dev/null ||
    fail "no window titled exactly 'Chyba při načítání překladů'"
}

# Qt's own options on the command line are unknown options: the usage line and status 2,
# and no window; the program alone reads its arguments.
case_qt_options_ignored() {
  settings_at_100
  start_app -qwindowtitle Other -reverse -stylesheet "$work/none.qss"
  local status=0
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" = 2 ] || fail "unknown options gave status $status, not 2"
  grep -q '^Usage: trelvana' "$work/app.log" || fail "unknown options gave no usage line"
  ! "$X_HELPER" find Other >/dev/null || fail "Qt took -qwindowtitle from the command line"
}

# Starts openbox on the server and waits until it manages windows.
start_wm() {
  command -v openbox >/dev/null || { fail "openbox is not installed (scripts/deps.sh)"; return 1; }
  mkdir -p "$work/home"
  HOME="$work/home" XDG_CONFIG_HOME="$work/home" openbox --sm-disable >"$work/wm.log" 2>&1 &
  wm_running() { grep -q "window id" <<<"$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)"; }
  retry 250 wm_running ||
    { fail "openbox did not start"; return 1; }
}

# The outer bounds stored in the settings file: "Left Top Width Height".
stored_bounds() {
  echo "$(stored Restore/Left) $(stored Restore/Top) $(stored Restore/Width) $(stored Restore/Height)"
}

frame_is() { [ "$("$X_HELPER" frame Trelvana)" = "$1" ]; }

# Under a window manager, whose maximised frame has other margins than the normal one: the
# stored bounds are the normal frame's whether the window is closed normal or maximised, and
# a restart from either file puts the frame back where it was (once restored).
case_wm_bounds() {
  start_wm || return
  settings_at_100
  start_app
  "$X_HELPER" wait-frame Trelvana 10000 100 100 355 330 ||
    { fail "the frame is $("$X_HELPER" frame Trelvana), expected the stored 100 100 355 330"; return; }
  local id normal
  id=$("$X_HELPER" find Trelvana | cut -d' ' -f1)
  xdotool windowsize --sync "$id" 600 500
  xdotool windowmove --sync "$id" 100 80
  sleep 0.3
  normal=$("$X_HELPER" frame Trelvana)
  close_app || return
  [ "$(stored_bounds)" = "$normal" ] ||
    fail "closed normal: stored $(stored_bounds), the frame was $normal"

  # shellcheck disable=SC2086,SC2015 # "x y w h"; fails when either step does
  start_app && "$X_HELPER" wait-frame Trelvana 10000 $normal ||
    fail "restarted from a normal close: frame $("$X_HELPER" frame Trelvana), expected $normal"
  "$X_HELPER" maximize Trelvana on
  retry 250 frame_is "0 0 1280 1024" || fail "the window was not maximised"
  close_app || return
  expect_stored Restore/Maximized 1
  [ "$(stored_bounds)" = "$normal" ] ||
    fail "closed maximised: stored $(stored_bounds), the normal frame was $normal"

  # shellcheck disable=SC2086
  set -- $normal
  write_settings "[Restore]" "Maximized=1" "Left=$1" "Top=$2" "Width=$3" "Height=$4"
  start_app
  retry 250 frame_is "0 0 1280 1024" || fail "restarted from Maximized=1: not maximised"
  sleep 0.5
  "$X_HELPER" maximize Trelvana off
  # shellcheck disable=SC2086
  "$X_HELPER" wait-frame Trelvana 5000 $normal ||
    fail "restored after a maximised start: frame $("$X_HELPER" frame Trelvana), expected $normal"
  close_app
}

# F1 opens the guide built beside the executable with the desktop's opener (xdg-open here).
case_help_key() {
  mkdir -p "$prog/doc" "$work/bin"
  printf '<html></html>\n' >"$prog/doc/navod.html"
  printf '#!/bin/sh\nprintf "%%s\\n" "$@" >>"%s"\n' "$work/opened" >"$work/bin/xdg-open"
  chmod +x "$work/bin/xdg-open"
  PATH="$work/bin:$PATH"
  start_at_100 || return
  keys F1
  retry 250 test -s "$work/opened" || fail "F1 opened nothing"
  [ "$(cat "$work/opened")" = "file://$prog/doc/navod.html" ] ||
    fail "F1 opened '$(cat "$work/opened")', not the guide beside the executable"
  expect_no_error_box
  close_app
}

# Puts file $1 into folder $2 as $3 through a temporary file: another run of a case may be
# writing the same picture.
put_shot() {
  { mkdir -p "$2" && cp "$1" "$2/.$3.$$" && mv -f "$2/.$3.$$" "$2/$3"; } ||
    fail "could not save $2/$3"
}

# Saves the window as $SHOTS/$1 and, for the guide, as $GUIDE_SHOTS/$2 when that is set.
shoot() {
  "$X_HELPER" shot Trelvana "$work/$1" || { fail "no screenshot $1"; return 1; }
  put_shot "$work/$1" "$SHOTS" "$1"
  [ -z "${GUIDE_SHOTS:-}" ] || put_shot "$work/$1" "$GUIDE_SHOTS" "$2"
}

# Screenshots of the window after start-up, after a search with exact matches and with the
# settings panel open; the guide shows them.
case_screenshots() {
  start_at_100 "Restore/SearchedWord=potion" || return
  mkdir -p "$SHOTS"
  sleep 0.3
  shoot main.png hlavni-okno.png
  # Typed and searched with Enter: "sword" has three exact matches in the sample.
  keys ctrl+a s w o r d Return
  sleep 0.5
  shoot search.png hledani.png
  # "Nastavení" keeps its distance to the right edge: 7 pixels at the design width of 347.
  local width
  width=$(main_window | cut -d' ' -f4)
  click $((width - 7 - 31)) 15
  sleep 0.5
  shoot settings.png nastaveni.png
  echo "screenshots: $SHOTS/main.png $SHOTS/search.png $SHOTS/settings.png"
  expect_no_error_box
  close_app
  expect_stored Restore/SearchedWord sword
}

# F7 opens the file chooser; a PO file typed into it opens its check window, which closes with
# the main window; a screenshot of it, which the guide shows.
case_check_window() {
  printf '%s\n' 'msgid "Take the sword"' 'msgstr "Vezmi štít"' '' 'msgid "Ride the horse"' \
    'msgstr "Jeď na koni"' >"$work/game.po"
  # The chooser opens in the program's working folder: the file's own, so that only its name
  # is typed and the chooser lists a folder of a few files.
  cd "$work" || return
  start_at_100 || return
  keys F7
  local chooser
  chooser=$("$X_HELPER" wait "Kontrola termínů" 5000 | head -n1 | cut -d' ' -f1)
  [ -n "$chooser" ] || { fail "F7 showed no file chooser"; return; }
  xdotool windowfocus --sync "$chooser" type --delay 5 "game.po"
  # The chooser's completion list can come up late and take the first Enter, as it would from a
  # user, who presses it again.
  for _ in 1 2 3; do
    xdotool windowfocus --sync "$chooser" key --clearmodifiers Return 2>/dev/null
    # shellcheck disable=SC2016 # expanded by eval at each try
    retry $((100 * wait_factor)) eval '! "$X_HELPER" find "Kontrola termínů" >/dev/null 2>&1' &&
      break
  done
  "$X_HELPER" find "Kontrola termínů" >/dev/null 2>&1 &&
    { fail "the file chooser stayed open after Enter"; return; }
  "$X_HELPER" wait "Kontrola termínů – game.po" $((10000 * wait_factor)) >/dev/null ||
    { fail "the chosen file got no check window"; return; }
  mkdir -p "$SHOTS"
  sleep 0.5
  "$X_HELPER" shot "Kontrola termínů – game.po" "$work/check.png" ||
    { fail "no screenshot of the check window"; return; }
  put_shot "$work/check.png" "$SHOTS" check.png
  [ -z "${GUIDE_SHOTS:-}" ] || put_shot "$work/check.png" "$GUIDE_SHOTS" kontrola.png
  echo "screenshot: $SHOTS/check.png"
  close_app || return
  ! "$X_HELPER" find "Kontrola termínů – game.po" >/dev/null || fail "the check window stayed"
}

# From another program's copy to the translation on the clipboard, with 1,000,000 entries.
case_latency_1m() {
  "$GENERATOR" "$work/texts" 1000000 20 >/dev/null || { fail "generator failed"; return; }
  make_program_folder "$work/texts"
  settings_at_100
  local t0
  t0=$(now_ms)
  start_and_wait 60000 || return
  echo "start-up with 1M entries: $(($(now_ms) - t0)) ms (to the window at its stored bounds)"
  # Terms that occur once in the whole glossary, and their translations, in UTF-8.
  local pairs
  pairs=$(cat "$prog"/Texts/*.txt | tr -d '\r' | LC_ALL=C awk -F'\t' '
    !/^\// && NF >= 2 { k = toupper($1); n[k]++; t[k] = $2; o[k] = $1 }
    END { for (k in n) if (n[k] == 1 && length(k) > 12) print o[k] "\t" t[k] }' |
    LC_ALL=C sort | awk 'NR % 9973 == 1' | head -n 5 | iconv -f CP1250 -t UTF-8)
  [ -n "$pairs" ] || { fail "no unique terms found"; return; }
  local orig tran
  while IFS=$'\t' read -r orig tran; do
    printf '%s: ' "$orig"
    time_copy "$orig" "$tran" 5000 ||
      fail "no translation for '$orig'"
  done <<<"$pairs"
  expect_no_error_box
  close_app
}

# CPU time (user + system) of the program so far, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }

# Resident memory of the program, in kB.
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$app_pid/status"; }

# Sets `settled` to the resident memory after the answer to a term and a second of rest, when
# the memory of a long text just copied has been given back.
settle() {
  copy "Horse"
  wait_clipboard "Kůň" 5 || return 1
  sleep 1
  settled=$(rss_kb)
}

# Sleeps 20 to 50 ms.
short_pause() { sleep "0.0$((20 + RANDOM % 31))"; }

# Copies by another program, SOAK_COPIES of them (200 unless set) at 20-50 ms intervals: terms,
# Czech text, random text with TAB and LF, emoji, 1 MB texts, empty texts and pictures. The
# program must stay alive, answer the last exact term, and then stay idle. With 2,000 copies
# or more its memory after the last copy must be within 5% of that after 500.
case_clipboard_soak() {
  local copies=${SOAK_COPIES:-200}
  start_at_100 || return
  head -c 1000000 /dev/urandom | base64 -w 100 | tr 'A/' '\t\n' >"$work/big1.txt"
  head -c 1000000 /dev/zero | tr '\0' 'x' >"$work/big2.txt"
  printf '\x89PNG\r\n\x1a\n\0\0\0\rIHDR' >"$work/picture.png"
  local terms=("Horse" "Knight" "Flail" "Hydra" "Warhorse")
  local i mem50="" mem500="" text settled
  for ((i = 1; i <= copies; i++)); do
    case $((i % 10)) in
    0 | 5) copy "${terms[RANDOM % ${#terms[@]}]}" ;;
    1) copy "Řemdih a příliš žluťoučký kůň" ;;
    2)
      text=$(head -c 300 /dev/urandom | base64 -w 0 | tr 'ab' '\t\n')
      copy "$text"
      ;;
    3) copy "🐎 kůň 😀" ;;
    4) if ((i % 40 == 4)); then xclip -selection clipboard -i "$work/big$((i % 80 == 4 ? 1 : 2)).txt"; else copy "Knight"; fi ;;
    6) copy "" ;;
    7) xclip -selection clipboard -t image/png -i "$work/picture.png" ;;
    8) copy "horse riding" ;;
    9) copy "$RANDOM Sword" ;;
    esac
    app_ended && { fail "the program ended after $i copies"; return 1; }
    if ((i == 50 || i == 500)); then
      settle || return
      if ((i == 50)); then mem50=$settled; else mem500=$settled; fi
    fi
    short_pause
  done
  local before after mem_end
  copy "Horse"
  wait_clipboard "Kůň" 5 || return
  # From the answer on: the idle 5 s alone, not the last search (slower under the sanitizers).
  before=$(cpu_ticks)
  sleep 5
  after=$(cpu_ticks)
  settle || return
  mem_end=$settled
  local hz
  hz=$(getconf CLK_TCK)
  echo "soak: $copies copies; RSS after 50: ${mem50} kB, after 500: ${mem500:-n/a} kB," \
    "after $copies: $mem_end kB; CPU in the 5 s after the last copy:" \
    "$(((after - before) * 1000 / hz)) ms"
  (((after - before) * 1000 < 200 * hz)) ||
    fail "the program used $(((after - before) * 1000 / hz)) ms of CPU in the 5 s after the last copy"
  if [ -n "$mem500" ] && ((copies >= 2000)); then
    ((mem_end * 100 <= mem500 * 105 && mem_end * 100 >= mem500 * 95)) ||
      fail "RSS $mem_end kB after $copies copies is not within 5% of $mem500 kB after 500"
  fi
  close_with_query "horse"
}

no_trelvana_window() { ! "$X_HELPER" find Trelvana >/dev/null 2>&1; }

# Closes the window and kills the program KILL_ROUNDS times (100 unless set) at random moments
# of the save that the close starts: the settings file must always be the old or the new file,
# whole. After the next normal save no temporary file may be left beside it.
case_kills_during_save() {
  local rounds=${KILL_ROUNDS:-100}
  # Spaced keys and a comment, so that the save writes a file that differs from the old one.
  settings_at_100 "; kept comment" "OrigSearch = 1" "Restore/SearchedWord = horse"
  cp "$ini" "$work/old.ini"
  start_and_wait || return
  close_app || return
  cp "$ini" "$work/new.ini"
  cmp -s "$work/old.ini" "$work/new.ini" && { fail "the save did not change the file"; return; }
  local round old=0 new=0 torn=0
  for ((round = 1; round <= rounds; round++)); do
    cp "$work/old.ini" "$ini"
    start_and_wait || return
    # The save follows the close within a few milliseconds: kill 0 to 8 ms after it.
    "$X_HELPER" close-kill Trelvana "$app_pid" $((RANDOM % 8000)) ||
      { fail "no window to close, or the kill failed"; return; }
    wait "$app_pid" 2>/dev/null
    app_pid=""
    # The server drops a killed client's window a moment later; the next start must not take
    # that window for its own.
    retry 250 no_trelvana_window || { fail "the killed program's window stayed"; return; }
    if cmp -s "$ini" "$work/old.ini"; then
      old=$((old + 1))
    elif cmp -s "$ini" "$work/new.ini"; then
      new=$((new + 1))
    else
      torn=$((torn + 1))
      cp "$ini" "$work/torn$round.ini"
    fi
  done
  local left
  left=$(find "$prog" -maxdepth 1 -name 'trelvana.ini.tmp*' | wc -l)
  echo "kills during the save: $rounds rounds, old $old, new $new, torn $torn;" \
    "$left temporary files left by the kills"
  ((torn == 0)) || fail "$torn of $rounds kills left a settings file that is neither old nor new"
  start_and_wait || return
  close_app || return
  cmp -s "$ini" "$work/new.ini" || fail "the normal save after the kills wrote another file"
  left=$(find "$prog" -maxdepth 1 -name 'trelvana.ini.tmp*' | wc -l)
  ((left == 0)) || fail "$left temporary files of killed saves are still there after a normal" \
    "save (stale temporary files must be removed by the next save)"
}

if [ "$desktop" = x11 ]; then
  start_x
else
  # shellcheck source=tests/desktop/wayland_desktop.sh
  source "$(dirname "$0")/wayland_desktop.sh"
  start_wayland_desktop
fi
[ "$case_name" = latency_1m ] || make_program_folder "$SAMPLE_TEXTS"
"case_$case_name"
# A sanitizer build reports its findings on standard error, also from a killed run's past.
if grep -q 'Sanitizer\|runtime error:' "$work/app.log" 2>/dev/null; then
  fail "the sanitizers reported a fault"
fi
if [ $failed -eq 0 ]; then echo "PASS: $case_name"; fi
exit $failed
