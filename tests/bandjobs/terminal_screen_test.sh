#!/usr/bin/env bash
# BANDJOBS in a real 80 x 25 terminal: the usage and title screens stand on their rows, and the
# terminal's settings, cursor and auto-wrap are what they were before the run, also when a
# terminating signal ends it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/terminal_session.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../support/bandjobs_usage.sh"

# The usage screen: six rows, the cursor at the start of row 7, status 0, no file.
start_run usage env GLUE='c:\glue' "$BANDJOBS"
wait_for "$work/usage/done" || fail "usage: the run did not end"
printf '%s\n' "${bandjobs_usage[@]}" '' > "$work/usage.expected"
expect_rows usage "$work/usage.expected"
[ "$(exit_status usage)" = 0 ] || fail "usage: status $(exit_status usage)"
[ "$(pane usage '#{cursor_y},#{cursor_x}')" = 6,0 ] || fail "usage: cursor at $(pane usage '#{cursor_y},#{cursor_x}')"
expect_terminal_restored usage
[ -z "$(ls "$work/usage" | grep -v -x -e before -e after -e pid -e status -e done -e screen)" ] ||
  fail "usage: files written"

# The title screen: rows 1, 3 and 4, rows 2 and 5 empty.
start_run title env GLUE='c:\glue' SCENE= "$BANDJOBS" '   Chess.POV   +D1  '
wait_for_text title '^Scenefile'
printf '%s\n' \
  'BANDJOBS: Create batchfiles for running chess.pov.POV' \
  '' \
  'Glue Directory = c:\glue\' \
  'Scenefile Dirctory =' \
  '' > "$work/title.expected"
expect_rows title "$work/title.expected"

# The run waits in the dialog's first entry, in raw mode; SIGTERM ends it with the terminal
# restored.
wait_for_key_wait title || true
[ ! -e "$work/title/done" ] || fail "title: the run did not wait for the dialog"
[ "$(stty -g < "$(pane title '#{pane_tty}')")" != "$(cat "$work/title/before")" ] ||
  fail "title: the terminal is not in raw mode during the dialog"
kill -TERM "$(cat "$work/title/pid")"
wait_for "$work/title/done" || fail "title: SIGTERM did not end the run"
[ "$(exit_status title)" = 143 ] || fail "title: status $(exit_status title) after SIGTERM"
expect_rows title "$work/title.expected"
expect_terminal_restored title

# Every byte of a text is drawn as its code page 437 glyph in one cell; an escape sequence in
# the command line or a variable is shown, not obeyed. (Codes that act, such as CR, are left out,
# and so is Ctrl-Z, which a variable must not hold.)
bytes() { python3 -c 'import sys; sys.stdout.buffer.write(bytes(int(b, 16) for b in sys.argv[1:]))' "$@"; }
low='1 2 3 4 5 6 8 e f 10 11 12 13 14 15 16 17 18 19 1b 7f'
high=$(printf '%x ' $(seq 128 159))
upper=$(printf '%x ' $(seq 160 255))
start_run glyphs env -u GLUE SCENE="$(bytes $low $upper)" "$BANDJOBS" "$(bytes 1b 5b 32 4a $high)"
wait_for_text glyphs '^Number of cols'
python3 - "$high" "$upper" > "$work/glyphs.expected" <<'PY'
import sys
high, upper = (bytes(int(b, 16) for b in arg.split()).decode("cp437") for arg in sys.argv[1:])
scene = "Scenefile Dirctory = " + "☺☻♥♦♣♠◘♫☼►◄↕‼¶§▬↨↑↓←⌂" + upper + "\\"
rows = ["BANDJOBS: Create batchfiles for running ←[2j" + high + ".POV", "", "Glue Directory =",
        scene[:80], scene[80:]]
sys.stdout.buffer.write("".join(row + "\n" for row in rows).encode())
PY
expect_rows glyphs "$work/glyphs.expected"
kill -TERM "$(cat "$work/glyphs/pid")"

# The other terminating signals, SIGINT from outside included, restore the terminal as well.
for signal in HUP QUIT INT; do
  start_run "$signal" "$BANDJOBS" chess
  wait_for_text "$signal" '^Number of cols'
  kill -"$signal" "$(cat "$work/$signal/pid")"
  wait_for "$work/$signal/done" || fail "$signal did not end the run"
  [ "$(exit_status "$signal")" = $((128 + $(kill -l "$signal"))) ] ||
    fail "$signal: status $(exit_status "$signal")"
  expect_terminal_restored "$signal"
done

finish_tests
