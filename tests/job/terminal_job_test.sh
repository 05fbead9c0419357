#!/usr/bin/env bash
# A job typed into a real 80 x 25 terminal (tmux): the "Writing " lines stand below the dialog,
# and a glue directory that does not exist ends the run with the failure report and the key
# prompt under them, the part batch files complete.
set -euo pipefail

: "${BANDJOBS:?}"
source "$(dirname "$0")/../support/terminal_panes.sh"
work=$scratch

wait_for() {  # condition command...
  for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done
  return 1
}
screen_shows() { tmux_ capture-pane -p -t "$1" | grep -q -- "$2"; }

# Runs bandjobs chess in a pane with the environment given, types the three answers.
start_job() {  # name, environment...
  local name=$1
  shift
  mkdir -p "$work/$name"
  tmux_ new-session -d -s "$name" -x 80 -y 25 -c "$work/$name" \
    "env -u GLUE -u SCENE $* '$BANDJOBS' chess; echo \$? > '$work/$name.status'; exec sleep 600"
  wait_for screen_shows "$name" '^How many parts' || fail "$name: no dialog"
  tmux_ send-keys -t "$name" 320 Enter 200 Enter 2 Enter
}

expect_rows() {  # name, first row, expected rows...
  local name=$1 first=$2
  shift 2
  printf '%s\n' "$@" >"$work/$name.expected"
  tmux_ capture-pane -p -t "$name" | sed -n "$first,$((first + $# - 1))p" >"$work/$name.got"
  diff -u "$work/$name.expected" "$work/$name.got" || fail "$name: screen rows from $first"
}

# A job that succeeds: the three lines below the dialog, the run ends by itself with status 0.
start_job done
wait_for test -e "$work/done.status" || fail "done: the run did not end"
expect_rows done 9 'Writing part1.bat' 'Writing part2.bat' 'Writing glue.bat' ''
[ "$(cat "$work/done.status" 2>/dev/null)" = 0 ] || fail "done: status not 0"
for file in part1.bat part2.bat glue.bat; do
  [ -s "$work/done/$file" ] || fail "done: $file missing"
done

# The glue directory does not exist: the report and the key prompt, then status 1 on a key.
mkdir -p "$work/drive"
start_job missing "GLUE='c:\\missing' DOS_DRIVE_C='$work/drive'"
wait_for screen_shows missing '^Hit any key to return to system' || fail "missing: no key prompt"
tmux_ capture-pane -p -t missing | sed -n 13p |
  grep -q -x 'Path not found in module BANDJOBS at address [0-9A-F]\{4\}:[0-9A-F]\{4\}' ||
  fail "missing: no failure report on row 13"
expect_rows missing 9 'Writing part1.bat' 'Writing part2.bat' 'Writing c:\missing\glue.bat' ''
expect_rows missing 14 '' 'Hit any key to return to system'
[ ! -e "$work/missing.status" ] || fail "missing: ended before a key was pressed"
# Keys typed during the short pause before the wait are discarded: give it time.
sleep 1
tmux_ send-keys -t missing x
wait_for test -e "$work/missing.status" || fail "missing: a key did not end the run"
[ "$(cat "$work/missing.status" 2>/dev/null)" = 1 ] || fail "missing: status not 1"
grep -q '^call c:\\missing\\glue.bat'$'\r''$' "$work/missing/part2.bat" ||
  fail "missing: part2.bat incomplete"

finish_tests "terminal job: as expected"
