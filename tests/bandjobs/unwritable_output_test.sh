#!/usr/bin/env bash
# Screen text that cannot reach a redirected standard output ends the run as a failure: a
# closed standard output (whose place no batch file may take), a pipe whose reader has gone,
# a file-size limit. No batch file is written, and the status is 1, never 0.
set -euo pipefail
: "${BANDJOBS:?}"
source "$(dirname "$0")/../support/test_lib.sh"
work=$scratch

answers() { printf '640\n480\n3\n'; }

expect_failed_run() {  # case name, status
  [ "$2" = 1 ] || fail "$1: status $2, expected 1"
  [ -z "$(ls "$work/$1")" ] || fail "$1: files written: $(ls "$work/$1")"
}

mkdir "$work/closed" "$work/pipe" "$work/limit" "$work/alone"

status=0
(cd "$work/closed" && answers | "$BANDJOBS" chess >&-) || status=$?
expect_failed_run closed "$status"

# The reader is gone before the run writes its title.
expect_failed_run pipe "$(cd "$work/pipe" && answers | run_without_reader "$BANDJOBS" chess)"

# --help and --version alone fail alike when their text cannot arrive: status 1, not SIGPIPE.
for alone in --help --version; do
  expect_failed_run alone "$(cd "$work/alone" && run_without_reader "$BANDJOBS" "$alone" < /dev/null)"
done

# A screen log already past the limit of 1 KiB, while each batch file would still fit under it.
head -c 2048 /dev/zero > "$work/screen.log"
status=0
(cd "$work/limit" && answers | (ulimit -f 1; exec "$BANDJOBS" chess) >> "$work/screen.log") ||
  status=$?
expect_failed_run limit "$status"

finish_tests
