#!/usr/bin/env bash
# bandrun's own text into an output that takes nothing: a pipe whose reader has gone (SIGPIPE
# at its default, as a user's shell leaves it) and a file past the file-size limit. The run
# ends with status 1 and says so on standard error, never killed by the signal unannounced.
set -euo pipefail
: "${BANDRUN:?}"
source "$(dirname "$0")/../support/test_lib.sh"

lost='bandrun: its messages could not be written'

for alone in --help --version; do
  status=$(run_without_reader "$BANDRUN" "$alone" 2>"$scratch/err.txt")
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
