#!/usr/bin/env bash
# The dimension dialog in a real terminal: tmux types the answers with its own key names, so
# arrows, Home, End, Ins and Del arrive as the escape sequences a terminal sends, and the
# captured screen is compared with the dialog's rows. Ctrl-C ends the run with "*Break*".
set -euo pipefail
: "${BANDJOBS:?}"
source "$(dirname "$0")/../support/key_wait.sh"
source "$(dirname "$0")/../support/terminal_panes.sh"
source "$(dirname "$0")/../support/dimension_dialog.sh"
work=$scratch

# The waits give a machine that runs the whole suite at once a generous minute.
waited_enough() { [ "$SECONDS" -ge "$1" ]; }

wait_for_file() {
  local deadline=$((SECONDS + 60))
  until [ -s "$1" ]; do
    waited_enough "$deadline" && { fail "the run did not end ($1 missing)"; return 0; }
    sleep 0.05
  done
}

# The run in the session's pane (a child of the pane's shell) waits for a key.
wait_for_key_wait() {  # session
  local deadline=$((SECONDS + 60)) run
  run=$(pgrep -P "$(tmux_ display -p -t "$1" '#{pane_pid}')" -x bandjobs || true)
  until [ -n "$run" ] && waits_for_key "$run"; do
    waited_enough "$deadline" && { fail "$1: the run never waited for a key"; return 0; }
    sleep 0.05
  done
}

# Runs bandjobs in a new 80 x 25 pane; the terminal's settings are kept before and after.
start_run() {  # session, directory
  mkdir -p "$2"
  tmux_ new-session -d -s "$1" -x 80 -y 25 -c "$2" \
    "stty -g > stty.before; '$BANDJOBS' chess; echo \$? > status; stty -g > stty.after; exec sleep 600"
  wait_for_row "$1" 6 "Number of cols [320] ?"
}

expect_terminal_restored() {  # directory
  cmp -s "$1/stty.before" "$1/stty.after" || fail "terminal settings not restored in $1"
}

# Answers edited with the keys of the key table, a refused first width included.
start_run answers "$work/answers"
tmux_ send-keys -t answers a b c Enter
wait_for_row answers 9 "?"
expect_row answers 6 "Number of cols [320] ? abc"
expect_row answers 7 "Number of rows [200]"
expect_row answers 8 "Redo from start [2] (max=9)"
expect_cursor answers 9 3
# 40, Home, Ins, 6 inserts the 6 before the 40.
tmux_ send-keys -t answers 4 0 Home IC 6 Enter
wait_for_row answers 7 "Number of rows [480] ?"
expect_row answers 9 "? 640"
expect_cursor answers 7 24
# 4800, End, Left, Del removes the last 0.
tmux_ send-keys -t answers 4 8 0 0 End Left DC Enter
wait_for_row answers 8 "Redo from start [2] (max=9)   ?"
expect_row answers 7 "Number of rows [480] ? 480"
edit_parts_entry answers
wait_for_file "$work/answers/status"
expect_row answers 8 "Redo from start [2] (max=9)   ? 3"
[ "$(cat "$work/answers/status")" = 0 ] || fail "answers: exit status $(cat "$work/answers/status")"
expect_terminal_restored "$work/answers"
expect_job "$work/answers" 640 480 3
expect_row answers 9 "Writing part1.bat"

# Ctrl-C during the width entry, the cursor not at the end: "*Break*" right after the typed
# text, nothing written.
start_run break "$work/break"
tmux_ send-keys -t break 1 2 Home
wait_for_row break 6 "Number of cols [320] ? 12"
wait_for_cursor break 6 24
tmux_ send-keys -t break C-c
# The break's key prompt, then one key ends the run.
wait_for_row break 7 "Hit any key to return to system"
expect_row break 6 "Number of cols [320] ? 12*Break*"
# Keys typed within the prompt's pause are discarded; this one comes after it.
wait_for_key_wait break
tmux_ send-keys -t break x
wait_for_file "$work/break/status"
[ "$(cat "$work/break/status")" = 130 ] || fail "break: exit status $(cat "$work/break/status")"
expect_terminal_restored "$work/break"
if ls "$work/break"/*.bat >/dev/null 2>&1; then fail "break: batch files written"; fi

# Answers piped in while the screen is the terminal: their echo is drawn like typed keys.
mkdir -p "$work/piped"
tmux_ new-session -d -s piped -x 80 -y 25 -c "$work/piped" \
  "printf 'abc\\r\\n1024\\r\\n\\r\\n12\\r\\n' | '$BANDJOBS' chess; echo \$? > status; exec sleep 600"
wait_for_file "$work/piped/status"
expect_row piped 6 "Number of cols [320] ? abc"
expect_row piped 7 "Number of rows [768] ?"
expect_row piped 8 "Redo from start [2] (max=9)   ? 12"
[ "$(cat "$work/piped/status")" = 0 ] || fail "piped: exit status $(cat "$work/piped/status")"
expect_job "$work/piped" 1024 768 9

finish_tests
