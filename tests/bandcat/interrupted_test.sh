#!/usr/bin/env bash
# A glue ended by any signal leaves nothing behind and never harms an older picture of the
# output name. The picture has no name until it is complete, so even SIGKILL leaves nothing;
# where the file system makes no unnamed files (the test-support build that takes the named
# way of NFS and SMB) every catchable signal whose default ends the process removes the hidden
# file. A signal ignored from the start (nohup) stays ignored.
source "$(dirname "$0")/glue_lib.sh"
: "${BANDCAT_NAMED_ASIDE:?path of the test-support bandcat that builds under a hidden name}"

# 30000 rows of one pixel: the progress texts fill the pipe that nobody reads, so the run
# stands still in the middle of its bands until the signal comes.
make_band part1.tga 1 30000 0 30000
printf 'older picture' > chess.TGA
before=$(ls -a)

# The glue PID is PROGRAM itself (past the shell and env) and stands still writing to the full
# pipe, the picture being built; a generous deadline, for a machine running the whole suite.
blocked_on_console() {
  local pid=$1 program=$2 _
  for _ in $(seq 1200); do
    [ "$(readlink "/proc/$pid/exe")" = "$(realpath "$program")" ] &&
      [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" = S ] &&
      grep -q pipe_write "/proc/$pid/wchan" 2>/dev/null && return 0
    sleep 0.05
  done
  return 1
}

fatal_signals=(HUP INT QUIT ILL TRAP ABRT BUS FPE USR1 SEGV USR2 ALRM TERM STKFLT XCPU VTALRM
               PROF IO PWR SYS RTMIN RTMIN+1 RTMAX-1 RTMAX)

# interrupt PROGRAM SIGNAL: starts a glue blocked on a full pipe, sends SIGNAL, and checks
# what it leaves. A named build must show its hidden file while it runs.
interrupt() {
  local program=$1 signal=$2 hidden=$3
  mkfifo console
  # A background job of a script starts with INT and QUIT ignored; a user's run does not.
  env --default-signal=INT,QUIT "$program" chess part1.tga > console &
  local pid=$!
  exec 3< console        # opened, never read
  local seen=no
  blocked_on_console "$pid" "$program" || fail "$signal: the glue never stood still on the full pipe"
  compgen -G '.*-unfinished-*' > /dev/null && seen=yes
  [ "$seen" = "$hidden" ] || fail "$signal: hidden file while gluing: $seen, expected $hidden"
  kill "-$signal" "$pid"
  local status=0
  wait "$pid" || status=$?
  exec 3<&-
  rm console
  [ "$status" -gt 128 ] || fail "$signal: bandcat ended with status $status, not by the signal"
  [ "$(ls -a)" = "$before" ] || fail "$signal ($program): left $(ls -a | tr '\n' ' ')"
  [ "$(cat chess.TGA)" = 'older picture' ] || fail "$signal: the older picture changed"
}

for signal in "${fatal_signals[@]}" KILL; do interrupt "$BANDCAT" "$signal" no; done
for signal in "${fatal_signals[@]}"; do interrupt "$BANDCAT_NAMED_ASIDE" "$signal" yes; done

# A signal at any moment of a short run, from its first microseconds on (the instant between
# making the hidden file and registering it included): nothing stays.
make_band small.tga 64 64 0 64
for program in "$BANDCAT_NAMED_ASIDE" "$BANDCAT"; do
  for round in $(seq 300); do
    env --default-signal=INT "$program" small small.tga > /dev/null &
    pid=$!
    sleep "0.000$(( RANDOM % 1000 ))"
    kill -INT "$pid" 2> /dev/null || true
    wait "$pid" || true
    rm -f small.TGA
    if compgen -G '.*-unfinished-*' > /dev/null; then
      fail "random INT $round ($program): left $(compgen -G '.*-unfinished-*')"
      rm -f .*-unfinished-*
    fi
  done
done

# Under nohup a hang-up does not end the glue.
mkfifo console
nohup "$BANDCAT" chess part1.tga > console 2>/dev/null &
pid=$!
exec 3< console
blocked_on_console "$pid" "$BANDCAT" || fail "nohup: the glue never stood still on the full pipe"
kill -HUP "$pid"
# Read at last, the glue goes on to its end.
cat <&3 > /dev/null
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "nohup: a hang-up ended the glue (status $status)"
exec 3<&-
rm console

finish
