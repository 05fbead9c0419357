#!/usr/bin/env bash
# BANDJOBS in a real 80 x 25 terminal (tmux): the usage and title screens stand on their rows,
# and the terminal's settings, cursor and auto-wrap are what they were before the run, also
# when a terminating signal ends it.
set -euo pipefail

work=$(mktemp -d)
socket="bandjobs-screen-$$-$RANDOM"
tmux_() { tmux -L "$socket" -f "$work/tmux.conf" "$@"; }
cleanup() { tmux_ kill-server 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
printf 'set -g status off\n' > "$work/tmux.conf"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The pane runs this: the settings before, the run, its status and the settings after, then
# it stays quiet so that the screen can be read.
cat > "$work/run.sh" <<'SCRIPT'
dir=$1; shift
stty -g > "$dir/before"
"$BANDJOBS" "$@" <&0 &  # a background run keeps the terminal as its input
echo $! > "$dir/pid"
wait $! && echo 0 > "$dir/status" || echo $? > "$dir/status"
stty -g > "$dir/after"
touch "$dir/done"
exec sleep 600
SCRIPT

wait_for() {  # file
  for _ in $(seq 100); do [ -e "$1" ] && return 0; sleep 0.1; done
  return 1
}

start_run() {  # name, arguments...
  local name=$1; shift
  mkdir -p "$work/$name"
  tmux_ new-session -d -s "$name" -x 80 -y 25 -c "$work/$name" \
    "env GLUE='c:\\glue' SCENE= BANDJOBS='$BANDJOBS' bash $work/run.sh $work/$name $*"
  wait_for "$work/$name/pid" || fail "$name: did not start"
}

screen_of() { tmux_ capture-pane -p -t "$1"; }
pane() { tmux_ display -p -t "$1" "$2"; }

expect_rows() {  # name, expected rows file
  local got="$work/$1/screen"
  screen_of "$1" | head -n "$(wc -l < "$2")" > "$got"
  diff -u "$2" "$got" || fail "$1: screen rows"
}

expect_terminal_restored() {  # name
  [ "$(pane "$1" '#{pane_height}x#{pane_width}')" = 25x80 ] || fail "$1: pane is not 80 x 25"
  cmp -s "$work/$1/before" "$work/$1/after" || fail "$1: stty settings changed"
  [ "$(pane "$1" '#{cursor_flag}')" = 1 ] || fail "$1: cursor left hidden"
  [ "$(pane "$1" '#{wrap_flag}')" = 1 ] || fail "$1: auto-wrap left off"
}

# The usage screen: six rows, the cursor at the start of row 7, status 0.
start_run usage
wait_for "$work/usage/done" || fail "usage: the run did not end"
printf '%s\n' \
  'BANDJOBS creates batchfiles for running a POV-Ray script on multiple' \
  'computers.' \
  'USAGE: BANDJOBS scenefile[.pov] [switches string]' \
  '       Default switches are : POVRAY -p -a -v +d0' \
  'To specify where to send the output files, SET GLUE=directory.' \
  'To specify where to get the data file, SET SCENE=directory.' \
  '' > "$work/usage.expected"
expect_rows usage "$work/usage.expected"
[ "$(cat "$work/usage/status")" = 0 ] || fail "usage: status $(cat "$work/usage/status")"
[ "$(pane usage '#{cursor_y},#{cursor_x}')" = 6,0 ] || fail "usage: cursor at $(pane usage '#{cursor_y},#{cursor_x}')"
expect_terminal_restored usage
[ -z "$(ls "$work/usage" | grep -v -x -e before -e after -e pid -e status -e done -e screen)" ] ||
  fail "usage: files written"

# The title screen: rows 1, 3 and 4, rows 2 and 5 empty.
start_run title "'   Chess.POV   +D1  '"
for _ in $(seq 100); do screen_of title | grep -q '^Scenefile' && break; sleep 0.1; done
printf '%s\n' \
  'BANDJOBS: Create batchfiles for running chess.pov.POV' \
  '' \
  'Glue Directory = c:\glue\' \
  'Scenefile Dirctory =' \
  '' > "$work/title.expected"
expect_rows title "$work/title.expected"

# The run waits in the dialog's first entry, in raw mode; SIGTERM ends it with the terminal
# restored.
sleep 0.3
[ ! -e "$work/title/done" ] || fail "title: the run did not wait for the dialog"
[ "$(stty -g < "$(pane title '#{pane_tty}')")" != "$(cat "$work/title/before")" ] ||
  fail "title: the terminal is not in raw mode during the dialog"
kill -TERM "$(cat "$work/title/pid")"
wait_for "$work/title/done" || fail "title: SIGTERM did not end the run"
[ "$(cat "$work/title/status")" = 143 ] || fail "title: status $(cat "$work/title/status") after SIGTERM"
expect_rows title "$work/title.expected"
expect_terminal_restored title

[ "$failures" -eq 0 ] && echo "all passed"
exit "$failures"
