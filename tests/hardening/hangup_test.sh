#!/usr/bin/env bash
# A terminal that goes away while bandjobs waits in the entry: the hang-up signal leaves the
# terminal as the run found it and ends the run; a terminal that is gone under a run that
# ignores the signal gives the end of input, which ends the run through the failure report.
# Either way no batch file is written and nothing keeps running.
set -euo pipefail
: "${BANDJOBS:?path of the built bandjobs}"

work=$(mktemp -d)
socket="bandfarm-hangup-$$"
tmux_() { tmux -L "$socket" "$@"; }
trap 'tmux_ kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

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

expect_no_batch_files() {  # directory
  if ls "$1"/*.bat >/dev/null 2>&1; then fail "$1: batch files written"; fi
}

# bandjobs in the foreground of the pane, its process id in the file pid.
run="$work/run"
printf '#!/bin/sh\necho $$ > pid\nexec "%s" chess\n' "$BANDJOBS" > "$run"
chmod +x "$run"

# The width typed half-way, then the hang-up signal as the terminal's end sends it.
dir="$work/signal"
mkdir -p "$dir"
tmux_ new-session -d -s signal -x 80 -y 25 -c "$dir" \
  "stty -g > stty.before; $run; echo \$? > status; stty -g > stty.after; exec sleep 600"
wait_for "signal: no entry" row_is signal 6 "Number of cols [320] ?"
tmux_ send-keys -t signal 6 4
wait_for "signal: typing not shown" row_is signal 6 "Number of cols [320] ? 64"
kill -HUP "$(cat "$dir/pid")"
if wait_for "signal: the run did not end" test -s "$dir/status"; then
  [ "$(cat "$dir/status")" = 129 ] || fail "signal: exit status $(cat "$dir/status"), expected 129"
  cmp -s "$dir/stty.before" "$dir/stty.after" || fail "signal: terminal settings not restored"
  [ "$(tmux_ display -p -t signal '#{cursor_flag}')" = 1 ] || fail "signal: cursor left hidden"
fi
expect_no_batch_files "$dir"

# The terminal itself goes away (its session is killed) under a run that ignores the
# hang-up: reading the gone terminal is the end of input.
dir="$work/gone"
mkdir -p "$dir"
tmux_ new-session -d -s gone -x 80 -y 25 -c "$dir" \
  "trap '' HUP; $run; echo \$? > status"
wait_for "gone: no entry" row_is gone 6 "Number of cols [320] ?"
tmux_ send-keys -t gone 6 4
wait_for "gone: typing not shown" row_is gone 6 "Number of cols [320] ? 64"
pid=$(cat "$dir/pid")
tmux_ kill-session -t gone
if wait_for "gone: the run did not end" test -s "$dir/status"; then
  [ "$(cat "$dir/status")" = 1 ] || fail "gone: exit status $(cat "$dir/status"), expected 1"
fi
if kill -0 "$pid" 2>/dev/null; then
  fail "gone: bandjobs still running"
  kill -KILL "$pid"
fi
expect_no_batch_files "$dir"

[ "$failures" -eq 0 ] && echo "all passed"
exit "$failures"
