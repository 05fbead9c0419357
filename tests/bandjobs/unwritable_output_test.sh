#!/usr/bin/env bash
# Screen text that cannot reach a redirected standard output ends the run as a failure: a
# closed standard output (whose place no batch file may take), a pipe whose reader has gone,
# a file-size limit. No batch file is written, and the status is 1, never 0.
set -euo pipefail
: "${BANDJOBS:?}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

answers() { printf '640\n480\n3\n'; }

expect_failed_run() {  # case name, status
  [ "$2" = 1 ] || fail "$1: status $2, expected 1"
  [ -z "$(ls "$work/$1")" ] || fail "$1: files written: $(ls "$work/$1")"
}

mkdir "$work/closed" "$work/pipe" "$work/limit"

status=0
(cd "$work/closed" && answers | "$BANDJOBS" chess >&-) || status=$?
expect_failed_run closed "$status"

# The reader is gone before the run writes its title.
(cd "$work/pipe" && answers | { sleep 0.3; s=0; "$BANDJOBS" chess || s=$?; echo $s > "$work/pipe.status"; } | true)
expect_failed_run pipe "$(cat "$work/pipe.status")"

# A screen log already past the limit of 1 KiB, while each batch file would still fit under it.
head -c 2048 /dev/zero > "$work/screen.log"
status=0
(cd "$work/limit" && answers | (ulimit -f 1; exec "$BANDJOBS" chess) >> "$work/screen.log") ||
  status=$?
expect_failed_run limit "$status"

[ "$failures" -eq 0 ]
