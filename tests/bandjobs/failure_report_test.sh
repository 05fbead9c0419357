#!/usr/bin/env bash
# The ends of a run as a user meets them: the failure report to the byte with status 1, the
# break with status 130, the key prompt only when both standard streams are the terminal, and
# the terminal left as found.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/terminal_session.sh"

address='[0-9A-F]{4}:[0-9A-F]{4}'

expect_end() {  # name, file, expected last bytes (printf format), arguments
  local name=$1 file=$2 format=$3; shift 3
  # shellcheck disable=SC2059
  printf "$format" "$@" > "$file.expected-end"
  tail -c "$(wc -c < "$file.expected-end")" "$file" | cmp -s - "$file.expected-end" ||
    { fail "$name: the output ends otherwise"; od -c "$file" | tail -6; }
}

report_address() { grep -a -o -E "at address $address" "$1" | grep -o -E "$address"; }

# Both streams redirected: the report ends the output, with no key prompt and no wait.
mkdir "$work/redirected" && cd "$work/redirected"
status=0
printf '640\n\n3\n' | GLUE=missing "$BANDJOBS" chess > out || status=$?
[ "$status" = 1 ] || fail "redirected: status $status"
report=$(report_address out)
expect_end redirected out 'Writing missing\\glue.bat\r\n\r\nPath not found in module BANDJOBS at address %s\r\n' "$report"
grep -q -a 'Hit any key' out && fail "redirected: key prompt"

# The address is the same on every run, and addr2line finds its source line in the program.
printf '640\n\n3\n' | GLUE=missing "$BANDJOBS" chess > again || true
[ "$(report_address again)" = "$report" ] || fail "the address differs between runs"
offset=0x$(echo "$report" | tr -d :)
addr2line -e "$BANDJOBS" "$offset" | grep -q -E '\.cc:[0-9]+' ||
  fail "addr2line does not find $offset: $(addr2line -e "$BANDJOBS" "$offset")"

# The end of a redirected input during the dialog.
status=0
"$BANDJOBS" chess < /dev/null > eof || status=$?
[ "$status" = 1 ] || fail "end of input: status $status"
expect_end "end of input" eof '? \r\nInput past end of file in module BANDJOBS at address %s\r\n' \
  "$(report_address eof)"

# A break from a redirected input: "*Break*" right after the "? ", status 130, no batch file.
mkdir "$work/redirected-break" && cd "$work/redirected-break"
status=0
printf '12\003' | "$BANDJOBS" chess > out || status=$?
[ "$status" = 130 ] || fail "redirected break: status $status"
expect_end "redirected break" out '? *Break*'
ls ./*.bat > /dev/null 2>&1 && fail "redirected break: batch files written"
cd "$work"

# Both streams on the terminal: the report stays on the screen below the "Writing " line, and
# the key prompt waits; a key typed before the prompt does not end the wait.
start_run prompt env GLUE=missing "$BANDJOBS" chess
wait_for_text prompt '^Number of cols'
keys prompt 640 Enter Enter 3 Enter x
wait_for_text prompt '^Hit any key'
# Past the prompt's short pause, whose keys are dropped too, the run waits for a key of its own.
wait_for_key_wait prompt || true
[ ! -e "$work/prompt/done" ] || fail "prompt: the key typed ahead ended the wait"
printf '%s\n' 'Writing missing\glue.bat' '' "Path not found in module BANDJOBS at address $report" '' \
  'Hit any key to return to system' > "$work/prompt.expected"
expect_rows prompt "$work/prompt.expected" 12
keys prompt y
wait_for "$work/prompt/done" || fail "prompt: a key did not end the wait"
[ "$(exit_status prompt)" = 1 ] || fail "prompt: status $(exit_status prompt)"
expect_terminal_restored prompt

# Standard output redirected while the keys come from the terminal: the report goes to the
# file and the run ends without a key prompt.
start_run to-file bash -c 'GLUE=missing "$0" chess > out' "$BANDJOBS"
# Keys typed before raw mode would be taken in line mode.
raw_mode() { [ "$(stty -g < "$(pane "$1" '#{pane_tty}')")" != "$(cat "$work/$1/before")" ]; }
for _ in $(seq 1200); do raw_mode to-file && break; sleep 0.05; done
raw_mode to-file || fail "to-file: the run never set raw mode"
keys to-file 640 Enter Enter 3 Enter
wait_for "$work/to-file/done" || fail "to-file: the run waited"
[ "$(exit_status to-file)" = 1 ] || fail "to-file: status $(exit_status to-file)"
grep -q -a -E "^Path not found in module BANDJOBS at address $address"$'\r$' "$work/to-file/out" ||
  fail "to-file: no report in the file"
grep -q -a 'Hit any key' "$work/to-file/out" && fail "to-file: key prompt"
expect_terminal_restored to-file

# A break typed in the terminal: "*Break*" right after the typed 12, then the key prompt.
start_run break "$BANDJOBS" chess
wait_for_text break '^Number of cols'
keys break 12 C-c
wait_for_text break '^Hit any key'
wait_for_key_wait break || true
[ "$(screen_of break | sed -n 6p)" = 'Number of cols [320] ? 12*Break*' ] ||
  fail "break: row 6 is '$(screen_of break | sed -n 6p)'"
keys break y
wait_for "$work/break/done" || fail "break: a key did not end the wait"
[ "$(exit_status break)" = 130 ] || fail "break: status $(exit_status break)"
ls "$work/break"/*.bat > /dev/null 2>&1 && fail "break: batch files written"
expect_terminal_restored break

finish_tests
