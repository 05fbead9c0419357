#!/usr/bin/env bash
# bandrun's own text into an output that takes nothing: a pipe whose reader has gone (SIGPIPE
# at its default, as a user's shell leaves it) and a file past the file-size limit. The run
# ends with status 1 and says so on standard error, never killed by the signal unannounced.
set -euo pipefail
: "${BANDRUN:?}"
source "$(dirname "$0")/../support/test_lib.sh"

# Prints the status of a command whose standard output is a pipe with no reader, 128 + N for
# signal N as the shells do.
readerless_run='
import os, subprocess, sys
reader, writer = os.pipe()
os.close(reader)
ended = subprocess.run(sys.argv[1:], stdout=writer, restore_signals=True).returncode
print(128 - ended if ended < 0 else ended)
'
lost='bandrun: its messages could not be written'

for alone in --help --version; do
  status=$(python3 -c "$readerless_run" "$BANDRUN" "$alone" 2>"$scratch/err.txt")
  [ "$status" = 1 ] || fail "closed pipe, $alone: status $status, expected 1"
  grep -qxF "$lost" "$scratch/err.txt" || fail "closed pipe, $alone: said $(cat "$scratch/err.txt")"

  # Standard error through a pipe, which the limit does not touch.
  status=0
  { (ulimit -f 0 && exec "$BANDRUN" "$alone" 2>&1 >"$scratch/out.txt") | cat >"$scratch/err.txt"; } ||
    status=$?
  [ "$status" = 1 ] || fail "size limit, $alone: status $status, expected 1"
  grep -qxF "$lost" "$scratch/err.txt" || fail "size limit, $alone: said $(cat "$scratch/err.txt")"
done

finish_tests
