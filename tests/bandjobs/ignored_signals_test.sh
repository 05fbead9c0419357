#!/usr/bin/env bash
# A run started with a terminating signal ignored (nohup) keeps it ignored: a hang-up does not
# end the dialog, while a signal that is not ignored still ends it.
set -euo pipefail
: "${BANDJOBS:?}"
source "$(dirname "${BASH_SOURCE[0]}")/../support/key_wait.sh"
source "$(dirname "$0")/../support/test_lib.sh"
cd "$scratch"

mkfifo answers
nohup "$BANDJOBS" chess < answers > screen.txt 2>/dev/null &
pid=$!
exec 3> answers   # the dialog waits for answers that do not come yet
# bandjobs itself (past nohup), its signals set up, in the dialog's wait; a generous deadline.
for _ in $(seq 1200); do
  [ "$(readlink "/proc/$pid/exe")" = "$(realpath "$BANDJOBS")" ] && waits_for_key "$pid" && break
  sleep 0.05
done
kill -HUP "$pid"
if ! kill -0 "$pid" 2>/dev/null; then
  fail "a hang-up ended a run started under nohup"
  finish_tests
fi
# A hang-up still pending would be taken before the termination request, the lower number first.
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
exec 3>&-
if [ "$status" = 129 ]; then
  fail "a hang-up ended a run started under nohup"
elif [ "$status" != 143 ]; then
  fail "SIGTERM gave status $status, expected 143"
fi
finish_tests
