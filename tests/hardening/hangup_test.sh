#!/usr/bin/env bash
# The terminal goes away while bandjobs waits in the entry (its tmux session is killed): the
# hang-up ends the run; under a hang-up that was ignored from the start (nohup), reading the
# gone terminal is the end of input and ends the run through the failure report. Either way
# nothing keeps running and no batch file is written.
set -euo pipefail
: "${BANDJOBS:?path of the built bandjobs}"

source "$(dirname "$0")/../support/test_lib.sh"
work=$scratch
socket="bandfarm-hangup-$$"
tmux_() { tmux -L "$socket" "$@"; }
at_exit 'tmux_ kill-server 2>/dev/null'

wait_for() {  # what, command...
  local what=$1; shift
  for _ in $(seq 50); do
    "$@" && return 0
    sleep 0.1
  done
  fail "$what"
  return 1
}

row_is() { [ "$(tmux_ capture-pane -p -t "$1" | sed -n "${2}p" | sed 's/ *$//')" = "$3" ]; }
gone() { ! kill -0 "$1" 2>/dev/null; }

# bandjobs in the foreground of the pane, its process id in the file pid.
run="$work/run"
printf '#!/bin/sh\necho $$ > pid\nexec "%s" chess\n' "$BANDJOBS" > "$run"
chmod +x "$run"

for how in signal ignored; do
  dir="$work/$how"
  mkdir -p "$dir"
  if [ "$how" = signal ]; then
    tmux_ new-session -d -s "$how" -x 80 -y 25 -c "$dir" "'$run'"
  else
    tmux_ new-session -d -s "$how" -x 80 -y 25 -c "$dir" "trap '' HUP; '$run'; echo \$? > status"
  fi
  wait_for "$how: no entry" row_is "$how" 6 "Number of cols [320] ?" || continue
  tmux_ send-keys -t "$how" 6 4
  wait_for "$how: typing not shown" row_is "$how" 6 "Number of cols [320] ? 64" || true
  pid=$(cat "$dir/pid")
  tmux_ kill-session -t "$how"
  if ! wait_for "$how: bandjobs still running" gone "$pid"; then kill -KILL "$pid"; fi
  if [ "$how" = ignored ] && wait_for "ignored: no exit status" test -s "$dir/status"; then
    [ "$(cat "$dir/status")" = 1 ] || fail "ignored: exit status $(cat "$dir/status"), expected 1"
  fi
  if ls "$dir"/*.bat >/dev/null 2>&1; then fail "$how: batch files written"; fi
done

finish_tests
