#!/usr/bin/env bash
# A run in an interactive shell with job control, in a real terminal (tmux): SIGTSTP, SIGTTIN
# and SIGTTOU from outside leave the terminal as the run found it and stop the run; fg brings it
# back in raw mode with the whole screen drawn again, so that Enter still finishes an entry; bg
# leaves the terminal to the shell. A typed Ctrl-Z is a character of the entry, not a stop.
# A window smaller than 80 x 24 shows one line that says so; the screen comes back whole when
# the window fits, without its key-label row 25 on a window of 24 rows.
set -euo pipefail
: "${BANDJOBS:?}"
source "$(dirname "${BASH_SOURCE[0]}")/../support/key_wait.sh"

source "$(dirname "$0")/../support/test_lib.sh"
work=$scratch
socket="bandjobs-stop-$$-$RANDOM"
printf 'set -g status off\n' > "$work/tmux.conf"
tmux_() { tmux -u -L "$socket" -f "$work/tmux.conf" "$@"; }
at_exit 'tmux_ kill-server 2>/dev/null'
at_exit 'rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$socket"'  # the server leaves it behind

row() { tmux_ capture-pane -p -t job | sed -n "${1}p" | sed 's/ *$//'; }
# A line that the terminal wrapped, joined again.
joined_row() { tmux_ capture-pane -p -J -t job | sed -n "${1}p" | sed 's/ *$//'; }
joined_row_is() { [ "$(joined_row "$1")" = "$2" ]; }
# Polls with a deadline that a machine running the whole suite at once still meets; the
# description is evaluated when the wait fails, so that it shows the screen as it was then.
wait_until() {  # description, command...
  local what=$1 deadline=$((SECONDS + 60))
  shift
  until "$@"; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      fail "$(eval "echo \"$what\"")"
      return 1
    fi
    sleep 0.05
  done
}
row_is() { [ "$(row "$1")" = "$2" ]; }
state_of() { sed -n 's/^State:[[:space:]]*\([A-Z]\).*/\1/p' "/proc/$pid/status" 2>/dev/null; }
is_stopped() { [ "$(state_of)" = T ]; }
has_ended() { [ ! -e "/proc/$pid" ]; }
bytes_read() { awk '/^rchar:/ {print $2}' "/proc/$pid/io"; }
# Every key sent since COUNT bytes had been read is taken, and the run waits for the next.
keys_taken() { [ "$(bytes_read)" -ge "$1" ] && waits_for_key "$pid"; }
pane_tty_settings() { stty -g < "$(tmux_ display -p -t job '#{pane_tty}')"; }
shell_line() {  # a command for the interactive shell, then waits for the file it writes
  rm -f "$work/$2"
  tmux_ send-keys -t job "$1" Enter
  shell_command=$1
  wait_until 'the shell did not run: $shell_command' test -s "$work/$2"
}

# Rows 1 to 4 and 6 to 12 of the screen, as the dialog draws them.
dialog_rows() { tmux_ capture-pane -p -t job | sed -n '1,4p;6,12p' | sed 's/ *$//'; }
expected_dialog_rows() {  # row 6, row 7, row 8; rows 9 to 12 are empty (no text of the shell)
  printf '%s\n' "BANDJOBS: Create batchfiles for running chess.POV" "" "Glue Directory =" \
    "Scenefile Dirctory =" "$1" "$2" "$3" "" "" "" ""
}
dialog_is() { [ "$(dialog_rows)" = "$1" ]; }
# A whole redraw reaches the pane in pieces, so the screen is compared once it is complete.
expect_dialog() {  # row 6 as the entry shows it, then rows 7 and 8
  local expected
  expected=$(expected_dialog_rows "$@")
  dialog_is "$expected" && return 0
  wait_until 'the dialog never came back whole; got: $(dialog_rows | tr "\n" "|")' \
    dialog_is "$expected" || true
}

tmux_ new-session -d -s job -x 80 -y 25 -c "$work" \
  "env -u GLUE -u SCENE PS1='$ ' HISTFILE=/dev/null bash --norc --noprofile -i"
shell_line 'stty -g > before' before
tmux_ send-keys -t job "'$BANDJOBS' chess" Enter
wait_until 'no dialog' row_is 8 "How many parts? [2] (max=9)"
pid=$(pgrep -P "$(tmux_ display -p -t job '#{pane_pid}')" -x bandjobs)
raw=$(pane_tty_settings)
[ "$raw" != "$(cat "$work/before")" ] || fail "the dialog does not run in raw mode"

# Ctrl-Z typed in raw mode is byte 26, a character of the entry (shown as its glyph).
tmux_ send-keys -t job 6 C-z
wait_until 'Ctrl-Z is not in the entry: [$(row 6)]' row_is 6 "Number of cols [320] ? 6→"
is_stopped && fail "a typed Ctrl-Z stopped the run"
tmux_ send-keys -t job BSpace 4
wait_until 'Backspace did not take the Ctrl-Z: [$(row 6)]' row_is 6 "Number of cols [320] ? 64"

for signal in TSTP TTIN TTOU; do
  kill -"$signal" "$pid"
  wait_until "$signal: the run did not stop" is_stopped || continue
  wait_until "$signal: the shell does not say it stopped" \
    sh -c "tmux -u -L '$socket' capture-pane -p -t job | grep -q Stopped"
  # The shell has the terminal as it was before the run: its settings, the cursor, auto-wrap.
  shell_line 'stty -g > during' during
  cmp -s "$work/before" "$work/during" || fail "$signal: the stopped run left the terminal changed"
  [ "$(tmux_ display -p -t job '#{cursor_flag} #{wrap_flag}')" = "1 1" ] ||
    fail "$signal: cursor or auto-wrap left off while stopped"
  tmux_ send-keys -t job fg Enter
  wait_until "$signal: not continued" sh -c "! grep -q '^State:.*T' /proc/$pid/status"
  expect_dialog "Number of cols [320] ? 64" "Number of rows [200]" "How many parts? [2] (max=9)"
  wait_until "$signal: raw mode not set again" sh -c "[ \"\$(stty -g < '$(tmux_ display -p -t job '#{pane_tty}')')\" = '$raw' ]"
done

# bg: the run goes on in the background and leaves the terminal to the shell.
kill -TSTP "$pid"
wait_until "the run did not stop before bg" is_stopped
tmux_ send-keys -t job bg Enter
wait_until 'bg: the run did not go back to its wait for a key' waits_for_key "$pid"
shell_line 'stty -g > background' background
cmp -s "$work/before" "$work/background" || fail "bg: the run took the terminal in the background"
tmux_ send-keys -t job fg Enter
expect_dialog "Number of cols [320] ? 64" "Number of rows [200]" "How many parts? [2] (max=9)"

# Enter finishes the entry after all that: 640 (64, then 0).
tmux_ send-keys -t job 0 Enter
wait_until 'width not taken: [$(row 7)]' row_is 7 "Number of rows [480] ?"

# Too small: one line in place of the screen; the dialog goes on working.
tmux_ resize-window -t job -x 70 -y 20
wait_until 'no too-small line: [$(joined_row 1)]' joined_row_is 1 \
  "bandjobs needs a terminal of at least 80 x 24 characters; this one is 70 x 20."
[ "$(joined_row 2)" = "" ] || fail "too small: row 2 is [$(joined_row 2)]"
taken=$(($(bytes_read) + 4))
tmux_ send-keys -t job 4 8 0 Enter
wait_until 'too small: the keys 4, 8, 0 and Enter were not taken' keys_taken "$taken"
tmux_ resize-window -t job -x 80 -y 23
wait_until 'no too-small line for 80 x 23: [$(row 1)]' row_is 1 \
  "bandjobs needs a terminal of at least 80 x 24 characters; this one is 80 x 23."

# Exactly 24 rows: rows 1 to 24 drawn, the key-label row (Ctrl-T shows it) left out. The 3
# typed after Ctrl-T shows once the screen holds all that Ctrl-T drew.
tmux_ resize-window -t job -x 80 -y 24
expect_dialog "Number of cols [320] ? 640" "Number of rows [480] ? 480" "How many parts? [2] (max=9)   ?"
tmux_ send-keys -t job C-t 3
wait_until '24 rows: the 3 is not in the entry: [$(row 8)]' row_is 8 "How many parts? [2] (max=9)   ? 3"
[ "$(row 24)" = "" ] || fail "24 rows: row 24 shows [$(row 24)]"
tmux_ resize-window -t job -x 80 -y 25
wait_until '25 rows: no key labels on row 25: [$(row 25)]' row_is 25 \
  "1       2       3       4       5       6       7       8       9       10"
[ "$(row 24)" = "" ] || fail "25 rows: row 24 shows [$(row 24)]"
tmux_ send-keys -t job C-t Enter
wait_until 'the run did not write glue.bat' row_is 12 "Writing glue.bat"
wait_until 'the run did not end' has_ended
shell_line 'echo $? > status; stty -g > after' after
[ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status")"
cmp -s "$work/before" "$work/after" || fail "the terminal's settings changed after the run"
grep -q -- '-w640 -h480 ' "$work/part3.bat" 2>/dev/null || fail "part3.bat lacks -w640 -h480"
[ ! -e "$work/part4.bat" ] || fail "more than 3 parts"

finish_tests
