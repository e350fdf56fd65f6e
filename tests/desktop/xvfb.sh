# shellcheck shell=bash
# Sourced by the desktop and package tests: start_x starts an Xvfb of its own (it picks a free
# display itself), sets xvfb_pid and exports DISPLAY. Needs $work; ends the test if Xvfb fails.
# $work comes from the test that sources this file, and xvfb_pid goes back to it.
# shellcheck disable=SC2154,SC2034
start_x() {
  local fifo="$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset \
    3>"$fifo" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 200); do
    [ -s "$fifo" ] && grep -q '^[0-9]' "$fifo" && break
    sleep 0.02
  done
  local number
  number=$(head -n1 "$fifo" | tr -dc 0-9)
  [ -n "$number" ] || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
  export DISPLAY=":$number"
}
