# Real terminals for the program tests: the panes of a private tmux server, and what a test
# reads of them; source it (it brings test_lib.sh). Rows and columns count from 1.
# The waits give a machine that runs the whole suite at once, or starts a Wine program, a
# generous minute; a wait that is met returns at once.
source "$(dirname "${BASH_SOURCE[0]}")/test_lib.sh"
socket="bandfarm-$$-$RANDOM"
printf 'set -g status off\n' > "$scratch/tmux.conf"

tmux_() { tmux -u -L "$socket" -f "$scratch/tmux.conf" "$@"; }
at_exit 'tmux_ kill-server 2>/dev/null'
at_exit 'rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$socket"'  # the server leaves it behind

screen_of() { tmux_ capture-pane -p -t "$1"; }
pane() { tmux_ display -p -t "$1" "$2"; }
keys() { tmux_ send-keys -t "$@"; }

# Row n of the pane, trailing blanks removed.
row() { screen_of "$1" | sed -n "${2}p" | sed 's/ *$//'; }

expect_row() {  # session, row, expected
  local got
  got=$(row "$1" "$2")
  [ "$got" = "$3" ] || fail "$1 row $2: got [$got], expected [$3]"
}

wait_for_row() {  # session, row, expected
  local deadline=$((SECONDS + 60))
  until [ "$(row "$1" "$2")" = "$3" ]; do
    [ "$SECONDS" -lt "$deadline" ] || { fail "$1: row $2 never became [$3]"; return 0; }
    sleep 0.05
  done
}

wait_for_text() {  # session, pattern
  local deadline=$((SECONDS + 60))
  until screen_of "$1" | grep -q -- "$2"; do
    [ "$SECONDS" -lt "$deadline" ] || { fail "$1: never showed $2"; return 1; }
    sleep 0.05
  done
}

# The cursor as tmux gives it, from 0.
cursor() { pane "$1" '#{cursor_y} #{cursor_x}'; }

expect_cursor() {  # session, row, column
  local got
  got=$(cursor "$1")
  [ "$got" = "$(($2 - 1)) $(($3 - 1))" ] ||
    fail "$1 cursor at [$got] (from 0), expected row $2 column $3"
}

wait_for_cursor() {  # session, row, column
  local deadline=$((SECONDS + 60))
  until [ "$(cursor "$1")" = "$(($2 - 1)) $(($3 - 1))" ]; do
    [ "$SECONDS" -lt "$deadline" ] ||
      { fail "$1: cursor at [$(cursor "$1")] (from 0), never at row $2 column $3"; return 0; }
    sleep 0.05
  done
}
