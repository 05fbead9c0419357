#!/usr/bin/env bash
# Every signal that ends a process by default (Term or Core), real-time ones included, ends a
# run waiting in the dialog with the terminal as the run found it: its settings, the cursor
# shown, auto-wrap on, the screen kept. KILL and STOP cannot be caught; PIPE and XFSZ are
# ignored by design; the C library keeps 32 and 33 for itself.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/terminal_session.sh"

harmless=" 9 13 17 18 19 20 21 22 23 25 28 32 33 "
signals=()
for number in $(seq 1 "$(kill -l SIGRTMAX)"); do
  [[ "$harmless" == *" $number "* ]] || signals+=("$number")
done
[ "${#signals[@]}" -eq 51 ] || fail "expected 51 ending signals, found ${#signals[@]}"

# All runs at once, each in its own pane; no core file is wanted from the Core signals.
for number in "${signals[@]}"; do
  start_run "s$number" bash -c 'ulimit -c 0; exec "$0" chess' "$BANDJOBS"
done
for number in "${signals[@]}"; do
  wait_for_text "s$number" '^How many parts'
done
for number in "${signals[@]}"; do
  kill -"$number" "$(cat "$work/s$number/pid")"
done
for number in "${signals[@]}"; do
  name="s$number ($(kill -l "$number"))"
  wait_for "$work/s$number/done" || { fail "$name did not end the run"; continue; }
  [ "$(exit_status "s$number")" = $((128 + number)) ] ||
    fail "$name: status $(exit_status "s$number")"
  expect_terminal_restored "s$number"
  screen_of "s$number" | sed -n 6p | grep -q '^Number of cols \[320\] ?' ||
    fail "$name: the dialog's screen is gone"
done

finish_tests
