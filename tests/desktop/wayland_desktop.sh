# shellcheck shell=bash
# shellcheck disable=SC2154 # work, desktop, prog and ini are desktop_test.sh's, which sources this
# The Wayland side of desktop_test.sh, sourced by it: headless sway (with wlr-data-control),
# headless weston (without it) or no display at all, and the functions of desktop_test.sh that
# work the clipboard and the window differently there: wl-copy, wl-paste and wl_helper for the
# clipboard, swaymsg for the window.
#
# Sway refuses to run as root: the compositor, the program and the clipboard tools run as an
# unprivileged user (nobody, by setpriv) in a work folder that user owns. A case that cannot
# get such a user is skipped (status 77) with the reason.

skip() {
  echo "SKIP: $*"
  exit 77
}

wayland_user=()
if [ "$(id -u)" -eq 0 ]; then
  wayland_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  "${wayland_user[@]}" true 2>/dev/null || skip "cannot run as the unprivileged user 65534 (setpriv)"
fi

runtime="$work/run"

# Becomes a command run as the unprivileged user, on the test's own Wayland server. Started
# with & it is that command itself, so $! is the process to end.
exec_as_user() {
  # Only what is known: sway takes an empty SWAYSOCK for the path of its own socket.
  local known=()
  [ -n "${WAYLAND_DISPLAY:-}" ] && known+=(WAYLAND_DISPLAY="$WAYLAND_DISPLAY")
  [ -n "${SWAYSOCK:-}" ] && known+=(SWAYSOCK="$SWAYSOCK")
  exec "${wayland_user[@]}" env XDG_RUNTIME_DIR="$runtime" HOME="$work" "${known[@]}" "$@"
}

# Runs a command as the unprivileged user and waits for it.
as_user() { (exec_as_user "$@"); }

give_work_to_user() { [ ${#wayland_user[@]} -eq 0 ] || chown -R 65534:65534 "$work"; }

start_wayland_desktop() {
  # Under the sanitizers: full stacks, so the suppressions of Qt's Wayland platform and Mesa's
  # EGL (tests/sanitizers/lsan.supp) can tell their blocks from ours.
  [ -z "${ASAN_OPTIONS:-}" ] || export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0"
  mkdir -p "$runtime"
  chmod 700 "$runtime"
  chmod 755 "$work"
  give_work_to_user
  case "$desktop" in
  sway) start_sway ;;
  weston) start_weston ;;
  none) unset WAYLAND_DISPLAY DISPLAY ;;
  *) echo "FAIL: unknown desktop $desktop"; exit 1 ;;
  esac
}

# Waits for the server's socket $1 in the runtime folder.
wait_socket() {
  for _ in $(seq 250); do
    [ -S "$runtime/$1" ] && return 0
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.02
  done
  echo "FAIL: $desktop did not start"
  sed 's/^/    /' "$work/server.log"
  exit 1
}

start_sway() {
  for tool in sway swaymsg wl-copy wl-paste; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/deps.sh)"; exit 1; }
  done
  # No XWayland, so the Wayland path is the only one; the window floats at the size it asks.
  printf '%s\n' "xwayland disable" 'for_window [title="Trelvana"] floating enable' >"$work/sway.conf"
  give_work_to_user
  WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    exec_as_user sway --config "$work/sway.conf" >"$work/server.log" 2>&1 &
  server_pid=$!
  wait_socket wayland-1
  export WAYLAND_DISPLAY=wayland-1
  unset DISPLAY
  for _ in $(seq 100); do
    # shellcheck disable=SC2012 # sway names its socket with plain digits
    SWAYSOCK=$(ls "$runtime"/sway-ipc.*.sock 2>/dev/null | head -n1)
    [ -n "$SWAYSOCK" ] && break
    sleep 0.02
  done
  export SWAYSOCK
}

start_weston() {
  command -v weston >/dev/null || { echo "FAIL: weston is not installed (scripts/deps.sh)"; exit 1; }
  exec_as_user weston --backend=headless-backend.so --socket=wayland-w --idle-time=0 \
    >"$work/server.log" 2>&1 &
  server_pid=$!
  wait_socket wayland-w
  export WAYLAND_DISPLAY=wayland-w
  unset DISPLAY
}

start_app() {
  give_work_to_user
  exec_as_user env -u DISPLAY -u QT_QPA_PLATFORM "$prog/trelvana" >"$work/app.log" 2>&1 &
  app_pid=$!
}

# The windows titled Trelvana, as "width height" of their content, one per line.
sway_windows() {
  as_user swaymsg -t get_tree 2>/dev/null | python3 -c '
import json, sys
def walk(node):
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        if child.get("name") == "Trelvana":
            r = child["window_rect"]
            print(r["width"], r["height"])
        walk(child)
walk(json.load(sys.stdin))'
}

main_window() { sway_windows | head -n1; }

# The window cannot be placed on Wayland: the end of start-up shows as the stored width.
wait_started() {
  local limit=$((${1:-10000} / 20))
  for _ in $(seq "$limit"); do
    [ "$(main_window | cut -d' ' -f1)" = "$start_width" ] && return 0
    sleep 0.02
  done
  fail "the window did not finish its start-up (windows: $(sway_windows | tr '\n' ';'))"
  return 1
}

expect_no_error_box() {
  local n
  n=$(sway_windows | wc -l)
  [ "$n" -eq 1 ] || fail "$n windows titled Trelvana (an error box?)"
}

close_app() {
  as_user swaymsg '[title="Trelvana"] kill' >/dev/null || { fail "no window to close"; return 1; }
  if ! retry 250 app_ended; then
    fail "the program did not end when its window was closed"
    return 1
  fi
  wait "$app_pid"
  local rc=$?
  app_pid=""
  [ $rc -eq 0 ] || fail "the program ended with status $rc"
  [ -f "$ini" ] || fail "closing wrote no settings file"
}

# wl-copy stays in the background to serve its copy: it must not hold the test's output open.
# Without --type it asks xdg-mime, which calls a text holding a NUL byte
# application/octet-stream: every copy of text says that it is text.
copy_stdin() {
  local type=(--type 'text/plain;charset=utf-8')
  case " $* " in *" --type "* | *" --clear "*) type=() ;; esac
  as_user wl-copy "${type[@]}" "$@" >>"$work/copy.log" 2>&1
}
copy() { printf '%s' "$1" | copy_stdin; }
copy_png() { printf '\x89PNG\r\n\x1a\n' | copy_stdin --type image/png; }
copy_primary() { printf '%s' "$1" | copy_stdin --primary; }
clipboard() { as_user wl-paste --no-newline 2>/dev/null; }

# wl_helper owns the clipboard in the background; returns once it has.
own_text() {
  # The background start truncates the file later: an earlier helper's "ready" must be gone.
  rm -f "$work/helper.out"
  exec_as_user "$WL_HELPER" own "$@" >"$work/helper.out" 2>&1 &
  retry 250 grep -q '^ready' "$work/helper.out"
}

# Data-control writes carry no time: an answer that reaches the compositor just after a newer
# copy replaces it, and no client can prevent that. The second copy is therefore made while the
# program reads the first one, before it can answer it: that answer must not be written.
copy_pair() { own_text --then "$2" "$1"; }

wait_released() { retry 150 eval '! as_user wl-paste --list-types >/dev/null 2>&1'; }

remember_program_owner() { :; }
program_owns() { grep -qx 'application/x-trelvana-own' <<<"$(as_user wl-paste --list-types 2>/dev/null)"; }

# wl_helper counts the clipboard's changes from here on; expect_no_writes waits for its count.
mark_writes() {
  exec_as_user "$WL_HELPER" count 2000 >"$work/writes.out" 2>&1 &
  writes_pid=$!
}
expect_no_writes() {
  wait "$writes_pid"
  [ "$(cat "$work/writes.out")" = 0 ] || fail "$1 ($(cat "$work/writes.out") changes)"
}

time_copy() {
  local start end=$(($(now_ms) + $3))
  start=$(now_ms)
  copy "$1"
  local before after
  while [ "$(now_ms)" -lt $end ]; do
    before=$(now_ms)
    if [ "$(clipboard)" = "$2" ]; then
      after=$(now_ms)
      echo "answered in $((after - start)) ms (polling wl-paste; one wl-paste took $((after - before)) ms)"
      return 0
    fi
  done
  return 1
}

start_width=356
# Sway's headless output is 1280 x 720.
# shellcheck disable=SC2034 # read by desktop_test.sh's cases
centred_top=195

# ---- cases of the Wayland desktops only

# The path chosen is told once on standard error.
expect_path_line() {
  local lines
  lines=$(grep '^clipboard:' "$work/app.log")
  [ "$lines" = "$1" ] || fail "standard error says '$lines', expected '$1'"
}

# Sway without XWayland and with data-control: Qt's Wayland platform and our clipboard.
case_wayland_path() {
  start_at_100 || return
  expect_path_line "clipboard: Wayland data-control"
  copy "Horse"
  wait_clipboard "Kůň" 5
  close_with_query "horse"
}

# A client that offers text and never writes it: the window does not freeze, the read gives
# up after 5 s, and the next copy is answered.
case_never_writing_client() {
  start_at_100 || return
  own_text --never-write "Horse" || fail "the helper could not own the clipboard"
  sleep 1
  copy "Knight"
  wait_clipboard "Rytíř" 2
  own_text --never-write "Horse" || fail "the helper could not own the clipboard"
  sleep 6
  copy "Knight"
  wait_clipboard "Rytíř" 2
  close_with_query "knight"
}

# A client that closes the pipe early, then one that writes without end (past the 64 MB cap:
# no text): no crash, and the next copy is answered.
case_bad_writers() {
  start_at_100 || return
  own_text --close-early "Knight of the realm" || fail "the helper could not own the clipboard"
  sleep 0.5
  own_text --forever "x" || fail "the helper could not own the clipboard"
  sleep 2
  app_ended && { fail "the program ended"; return; }
  copy "Horse"
  wait_clipboard "Kůň" 5
  close_with_query "horse"
}

# Weston offers no data-control and there is no XWayland: Qt's Wayland platform, typed
# searches only, and the information box (a widget test looks at the box itself).
case_no_data_control() {
  start_app
  retry 250 grep -q '^clipboard:' "$work/app.log"
  expect_path_line "clipboard: none (Wayland without data-control or XWayland)"
  sleep 1
  app_ended && fail "the program ended"
}

# No display at all: a message in English and Czech and status 1, not Qt's abort.
case_no_display() {
  give_work_to_user
  as_user env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prog/trelvana" \
    >"$work/app.log" 2>&1
  local rc=$?
  [ $rc -eq 1 ] || fail "status $rc, expected 1"
  grep -q "needs a graphical desktop" "$work/app.log" || fail "no English message"
  grep -q "potřebuje grafické prostředí" "$work/app.log" || fail "no Czech message"
  [ "$(wc -l <"$work/app.log")" -eq 2 ] || fail "more than the message on standard error"
}

# The window's frame on the output, as sway draws it: "left top right bottom" with its title
# bar, then "width height" of its content.
sway_frame() {
  as_user swaymsg -t get_tree 2>/dev/null | python3 -c '
import json, sys
def walk(node):
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        if child.get("name") == "Trelvana":
            r, d, w = child["rect"], child["deco_rect"], child["window_rect"]
            top = r["y"] - d["height"] if d["height"] else r["y"]
            print(r["x"], top, r["x"] + r["width"], r["y"] + r["height"], w["width"], w["height"])
        walk(child)
walk(json.load(sys.stdin))' | head -n1
}

# A stored size larger than the output: the window comes up inside the output, title bar and
# all, and the size is stored again as it was read.
case_window_fits() {
  write_settings "[Restore]" "Left=40" "Top=30" "Width=3000" "Height=2000"
  start_app
  retry 250 grep -q '^clipboard:' "$work/app.log" || { fail "the program did not start"; return; }
  # The end of start-up enables the window; the frame must not change from its first show on.
  local first now
  has_frame() { [ -n "$(sway_frame)" ]; }
  retry 250 has_frame || { fail "no window"; return; }
  first=$(sway_frame)
  sleep 1
  now=$(sway_frame)
  [ "$now" = "$first" ] || fail "the window changed from '$first' to '$now' after its first show"
  # shellcheck disable=SC2086 # six numbers
  set -- $now
  { [ "$1" -ge 0 ] && [ "$2" -ge 0 ] && [ "$3" -le 1280 ] && [ "$4" -le 720 ]; } ||
    fail "the window's frame $1,$2 - $3,$4 is not inside the output's 1280 x 720"
  { [ "$5" -ge 1200 ] && [ "$6" -ge 600 ]; } || fail "the window is $5 x $6, not near the output's size"
  expect_no_error_box
  close_app || return
  [ "$(stored Restore/Width) $(stored Restore/Height)" = "3000 2000" ] ||
    fail "stored $(stored Restore/Width) x $(stored Restore/Height), not the 3000 x 2000 read"
}
