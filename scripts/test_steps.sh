#!/usr/bin/env bash
# The test command's steps: each one's output kept in a log of its own under $steps_dir, its time
# and result noted, and a summary at the end that names every failed step and every failed
# CTest test with the log that holds its output. Sourced by scripts/test.sh.

steps_dir=build/test-logs
step_names=()
step_secs=()
step_results=()
step_logs=()
declare -A step_pid step_start step_tree

steps_init() {
  rm -rf "$steps_dir"
  mkdir -p "$steps_dir"
  touch "$steps_dir/.started"
}

step_log() { printf '%s/%s.log' "$steps_dir" "$(tr -c 'A-Za-z0-9\n' '-' <<<"$1" | tr '[:upper:]' '[:lower:]')"; }

step_note() {
  step_names+=("$1")
  step_secs+=("$2")
  step_results+=("$3")
  step_logs+=("$(step_log "$1")")
}

# step NAME [--tree DIR] CMD...: runs CMD now, its output shown and kept; DIR is the CTest tree
# whose failed tests the summary lists.
step() {
  local name=$1 t0=$SECONDS rc
  shift
  if [ "${1:-}" = --tree ]; then step_tree[$name]=$2; shift 2; fi
  echo "== $name"
  "$@" 2>&1 | tee "$(step_log "$name")"
  rc=${PIPESTATUS[0]}
  step_note "$name" $((SECONDS - t0)) "$rc"
  return "$rc"
}

# step_start NAME [--tree DIR] CMD...: runs CMD in the background; step_wait NAME shows its
# output once it has ended. Its time runs from its start to its own end.
step_start() {
  local name=$1 log
  shift
  if [ "${1:-}" = --tree ]; then step_tree[$name]=$2; shift 2; fi
  log=$(step_log "$name")
  ( "$@" >"$log" 2>&1; rc=$?; date +%s >"$log.end"; exit $rc ) &
  step_pid[$name]=$!
  step_start[$name]=$(date +%s)
}

step_wait() {
  local name=$1 rc log
  log=$(step_log "$name")
  wait "${step_pid[$name]}"
  rc=$?
  echo "== $name"
  cat "$log"
  step_note "$name" $(($(cat "$log.end" 2>/dev/null || date +%s) - step_start[$name])) "$rc"
  rm -f "$log.end"
  return "$rc"
}

# The failed tests of a CTest tree's last run, one name a line.
failed_tests() {
  local list="$1/Testing/Temporary/LastTestsFailed.log"
  [ -f "$list" ] && [ "$list" -nt "$steps_dir/.started" ] && cut -d: -f2- "$list"
}

steps_summary() {
  local i name failed=0
  echo "== Summary"
  for i in "${!step_names[@]}"; do
    name=${step_names[$i]}
    if [ "${step_results[$i]}" -eq 0 ]; then
      printf '  %-6s %5d s  %s\n' passed "${step_secs[$i]}" "$name"
      continue
    fi
    failed=1
    printf '  %-6s %5d s  %s  (log: %s)\n' FAILED "${step_secs[$i]}" "$name" "${step_logs[$i]}"
    local tree=${step_tree[$name]:-} test
    [ -n "$tree" ] || continue
    while read -r test; do
      # The step's own log: another CTest run in the same tree (the package's screenshots)
      # rewrites the tree's LastTest.log.
      [ -n "$test" ] && printf '           test %s: output in %s\n' "$test" "${step_logs[$i]}"
    done < <(failed_tests "$tree")
  done
  return $failed
}
