# Runs BANDJOBS in real 80 x 25 terminals (tmux panes) for the program tests; source it (it
# brings test_lib.sh and terminal_panes.sh; $work is its scratch directory). Each run is a
# named session, with its files in $work/<name>: the terminal's settings before and after
# (stty -g), the process id, the exit status, done.
source "$(dirname "${BASH_SOURCE[0]}")/key_wait.sh"
source "$(dirname "${BASH_SOURCE[0]}")/terminal_panes.sh"
work=$scratch

# The pane runs this, then stays quiet so that its screen can be read.
cat > "$work/run.sh" <<'SCRIPT'
dir=$1; shift
stty -g > "$dir/before"
# In the foreground, as from an interactive shell: a background job of a script would start
# with SIGINT and SIGQUIT ignored, and a run keeps a signal ignored that it starts with.
status=0
bash -c 'echo $$ > "$0/pid"; exec "$@"' "$dir" "$@" || status=$?
echo "$status" > "$dir/status"
stty -g > "$dir/after"
touch "$dir/done"
exec sleep 600
SCRIPT

wait_for() {  # file
  local deadline=$((SECONDS + 60))
  until [ -e "$1" ]; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

start_run() {  # name, command and arguments
  local name=$1; shift
  mkdir -p "$work/$name"
  tmux_ new-session -d -s "$name" -x 80 -y 25 -c "$work/$name" \
    "$(printf '%q ' bash "$work/run.sh" "$work/$name" "$@")"
  wait_for "$work/$name/pid" || fail "$name: did not start"
}

exit_status() { cat "$work/$1/status"; }

# The run of session NAME waits for a key (the run itself, not the pane's shell).
run_waits_for_key() {  # name
  waits_for_key "$(cat "$work/$1/pid")"
}
wait_for_key_wait() {  # name
  local deadline=$((SECONDS + 60))
  until run_waits_for_key "$1"; do
    [ "$SECONDS" -lt "$deadline" ] || { fail "$1: the run never waited for a key"; return 1; }
    sleep 0.05
  done
}

expect_rows() {  # name, expected rows file, first row (default 1)
  local got="$work/$1/screen"
  screen_of "$1" | tail -n "+${3:-1}" | head -n "$(wc -l < "$2")" > "$got"
  diff -u "$2" "$got" || fail "$1: screen rows"
}

expect_terminal_restored() {  # name
  [ "$(pane "$1" '#{pane_height}x#{pane_width}')" = 25x80 ] || fail "$1: pane is not 80 x 25"
  cmp -s "$work/$1/before" "$work/$1/after" || fail "$1: stty settings changed"
  [ "$(pane "$1" '#{cursor_flag}')" = 1 ] || fail "$1: cursor left hidden"
  [ "$(pane "$1" '#{wrap_flag}')" = 1 ] || fail "$1: auto-wrap left off"
}
