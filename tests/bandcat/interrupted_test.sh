#!/usr/bin/env bash
# A glue ended by a signal (a hang-up, kill) leaves neither its unfinished picture behind nor
# harm to an older picture of the output name; a signal ignored from the start (nohup) stays
# ignored. (A background job of a script starts with SIGINT and SIGQUIT ignored, so Ctrl-C is
# the same code path but cannot be sent from here.)
source "$(dirname "$0")/glue_lib.sh"

# 30000 rows of one pixel: the progress texts fill the pipe that nobody reads, so the run
# stands still in the middle of its bands until the signal comes.
make_band part1.tga 1 30000 0 30000
printf 'older picture' > chess.TGA

for signal in TERM HUP; do
  mkfifo console
  "$BANDCAT" chess part1.tga > console &
  pid=$!
  exec 3< console        # opened, never read
  for _ in $(seq 100); do
    compgen -G '.bandcat-unfinished-*' >/dev/null && break
    sleep 0.05
  done
  compgen -G '.bandcat-unfinished-*' >/dev/null || fail "$signal: no unfinished picture while gluing"
  kill "-$signal" "$pid"
  status=0
  wait "$pid" || status=$?
  exec 3<&-
  rm console
  [ "$status" -gt 128 ] || fail "$signal: bandcat ended with status $status, not by the signal"
  ! compgen -G '.bandcat-unfinished-*' >/dev/null || fail "$signal: the unfinished picture stayed"
  [ "$(cat chess.TGA)" = 'older picture' ] || fail "$signal: the older picture changed"
done

# Under nohup a hang-up does not end the glue.
mkfifo console
nohup "$BANDCAT" chess part1.tga > console 2>/dev/null &
pid=$!
exec 3< console
sleep 0.3
kill -HUP "$pid"
sleep 0.3
kill -0 "$pid" 2>/dev/null || fail "nohup: a hang-up ended the glue"
kill -TERM "$pid" 2>/dev/null || true
wait "$pid" || true
exec 3<&-
rm console

[ "$failures" = 0 ]
