#!/usr/bin/env bash
# A run started with a terminating signal ignored (nohup) keeps it ignored: a hang-up does not
# end the dialog, while a signal that is not ignored still ends it.
set -euo pipefail
: "${BANDJOBS:?}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

mkfifo answers
nohup "$BANDJOBS" chess < answers > screen.txt 2>/dev/null &
pid=$!
exec 3> answers   # the dialog waits for answers that do not come yet
sleep 0.3
kill -HUP "$pid"
sleep 0.3
if ! kill -0 "$pid" 2>/dev/null; then
  echo "FAIL: a hang-up ended a run started under nohup" >&2
  exit 1
fi
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
exec 3>&-
if [ "$status" != 143 ]; then
  echo "FAIL: SIGTERM gave status $status, expected 143" >&2
  exit 1
fi
