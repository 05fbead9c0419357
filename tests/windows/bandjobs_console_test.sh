#!/usr/bin/env bash
# ctest-labels: slow;wine
# bandjobs.exe in a Wine console in a real terminal (a tmux pane): tmux types the answers, Wine
# turns them into console key events, and the captured pane is compared with the dialog's rows.
# Each run is started by the test program console_around in the same console, which writes the
# console's modes and cursor before and after the run: they must be the same after every end.
# Home and End are typed as the sequences that Wine's console reads (ESC [ H, ESC [ F); Ctrl-C
# reaches the run through the console control handler, as Wine delivers it.
set -euo pipefail

: "${BANDJOBS:?}" "${WINE_RUN:?}" "${CONSOLE_AROUND:?}"
source "$(dirname "$0")/../support/terminal_panes.sh"
source "$(dirname "$0")/../support/dimension_dialog.sh"
work=$scratch

windows_path() { echo "Z:${1//\//\\}"; }

# Each wait of a run gives up after 60 s: a loaded machine may take many seconds to start a
# Wine program, and a wait that is met returns at once.
# The report of console_around, written when the run has ended.
wait_for_end() {  # directory
  for _ in $(seq 600); do
    grep -q '^after:' "$1/report.txt" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "$1: the run did not end"
}

run_status() { sed -n 's/^status //p' "$1/report.txt"; }

# The console's state while the run goes on, as console_around sees it.
console_now() {  # directory
  touch "$1/report.txt.now"
  for _ in $(seq 600); do
    [ -e "$1/report.txt.now" ] || break
    sleep 0.1
  done
  sed -n 's/^during: .*cursor size \([0-9]*\), visible \([01]\)$/size \1 visible \2/p' "$1/report.txt" | tail -1
}

# The console as the run found it: modes and cursor, and the terminal's cursor shown.
expect_console_restored() {  # session, directory
  local before after
  before=$(sed -n 's/^before: //p' "$2/report.txt")
  after=$(sed -n 's/^after: //p' "$2/report.txt")
  [ -n "$before" ] && [ "$before" = "$after" ] || fail "$1: console before [$before], after [$after]"
  [ "$(tmux_ display -p -t "$1" '#{cursor_flag}')" = 1 ] || fail "$1: cursor left hidden"
}

# Starts bandjobs.exe in a new 80 x 25 pane, in the console of console_around; $environment
# holds the variables for the run.
start_run() {  # session, directory, redirections...
  local session=$1 dir=$2
  shift 2
  mkdir -p "$dir"
  tmux_ new-session -d -s "$session" -x "${columns:-80}" -y "${rows:-25}" -c "$dir" \
    "${environment:-} '$WINE_RUN' '$CONSOLE_AROUND' report.txt '$(windows_path "$BANDJOBS")' ${scene:-chess} $*; exec sleep 600"
}

# Answers edited with the keys of the key table, a refused first width included.
start_run answers "$work/answers"
wait_for_row answers 6 "Number of cols [320] ?"
tmux_ send-keys -t answers a b c Enter
wait_for_row answers 9 "?"
expect_row answers 6 "Number of cols [320] ? abc"
expect_row answers 8 "Redo from start [2] (max=9)"
# 40, Home, Ins, 6 inserts the 6 before the 40. Wine reads a sequence typed right behind
# other keys as separate characters: each waits for the echo of the keys before it.
tmux_ send-keys -t answers 4 0
wait_for_row answers 9 "? 40"
tmux_ send-keys -t answers -l $'\e[H'
wait_for_cursor answers 9 3
# The entry's cursor is the small underline one, the lower-half block in insert mode.
[ "$(console_now "$work/answers")" = "size 25 visible 1" ] ||
  fail "answers: overwrite cursor $(console_now "$work/answers")"
tmux_ send-keys -t answers IC
for _ in $(seq 20); do [ "$(console_now "$work/answers")" = "size 50 visible 1" ] && break; done
[ "$(console_now "$work/answers")" = "size 50 visible 1" ] ||
  fail "answers: insert cursor $(console_now "$work/answers")"
tmux_ send-keys -t answers 6 Enter
wait_for_row answers 7 "Number of rows [480] ?"
expect_row answers 9 "? 640"
wait_for_cursor answers 7 24
# 4800, End, Left, Del removes the last 0.
tmux_ send-keys -t answers 4 8 0 0
wait_for_cursor answers 7 28
tmux_ send-keys -t answers -l $'\e[H'
wait_for_cursor answers 7 24
tmux_ send-keys -t answers -l $'\e[F'
wait_for_cursor answers 7 28
tmux_ send-keys -t answers Left DC Enter
wait_for_row answers 8 "Redo from start [2] (max=9)   ?"
expect_row answers 7 "Number of rows [480] ? 480"
edit_parts_entry answers
wait_for_end "$work/answers"
[ "$(run_status "$work/answers")" = 0 ] || fail "answers: exit status $(run_status "$work/answers")"
expect_row answers 9 "Writing part1.bat"
expect_job "$work/answers" 640 480 3
expect_console_restored answers "$work/answers"

# Ctrl-C during the width entry, the cursor not at the end: "*Break*" right after the typed
# text, the key prompt, one key ends the run; nothing written.
start_run break "$work/break"
wait_for_row break 6 "Number of cols [320] ?"
tmux_ send-keys -t break 1 2
wait_for_row break 6 "Number of cols [320] ? 12"
tmux_ send-keys -t break -l $'\e[H'
wait_for_cursor break 6 24
tmux_ send-keys -t break C-c
wait_for_row break 7 "Hit any key to return to system"
expect_row break 6 "Number of cols [320] ? 12*Break*"
sleep 0.5
tmux_ send-keys -t break x
wait_for_end "$work/break"
[ "$(run_status "$work/break")" = 130 ] || fail "break: exit status $(run_status "$work/break")"
expect_console_restored break "$work/break"
if ls "$work/break"/*.bat >/dev/null 2>&1; then fail "break: batch files written"; fi

# A failure: the report, the key prompt, status 1.
environment=GLUE=missing start_run failure "$work/failure"
wait_for_row failure 6 "Number of cols [320] ?"
tmux_ send-keys -t failure Enter Enter Enter
wait_for_row failure 15 "Hit any key to return to system"
expect_row failure 11 'Writing missing\glue.bat'
[[ "$(row failure 13)" =~ ^"Path not found in module BANDJOBS at address "[0-9A-F]{4}:[0-9A-F]{4}$ ]] ||
  fail "failure: row 13 is [$(row failure 13)]"
sleep 0.5
tmux_ send-keys -t failure Enter
wait_for_end "$work/failure"
[ "$(run_status "$work/failure")" = 1 ] || fail "failure: exit status $(run_status "$work/failure")"
expect_console_restored failure "$work/failure"

# Standard output redirected: the screen is the console itself (CONOUT$), which shows the typed
# answers where the entries stand, as the Linux build shows them on /dev/tty, while the screen
# text goes to the file.
start_run redirected-output "$work/redirected-output" '>' screen.txt
wait_for_cursor redirected-output 6 22
tmux_ send-keys -t redirected-output 6 4 0 Enter
wait_for_cursor redirected-output 7 22
tmux_ send-keys -t redirected-output 4 8 0 Enter
wait_for_cursor redirected-output 8 31
tmux_ send-keys -t redirected-output 2 Enter
wait_for_end "$work/redirected-output"
expect_row redirected-output 6 "                     640"
expect_row redirected-output 7 "                     480"
expect_row redirected-output 8 "                              2"
grep -q $'^BANDJOBS: Create batchfiles for running chess.POV\r$' "$work/redirected-output/screen.txt" ||
  fail "redirected output: the title is not in the file"
expect_job "$work/redirected-output" 640 480 2
expect_console_restored redirected-output "$work/redirected-output"

# Standard input redirected from a pipe that sends nothing: Ctrl-C ends the run through the
# control handler, with the console restored.
mkfifo "$work/answers.fifo"
sleep 600 >"$work/answers.fifo" &
writer=$!
start_run redirected-input "$work/redirected-input" '<' "$work/answers.fifo"
wait_for_row redirected-input 6 "Number of cols [320] ?"
tmux_ send-keys -t redirected-input C-c
wait_for_end "$work/redirected-input"
kill "$writer" 2>/dev/null || true
[ "$(run_status "$work/redirected-input")" = 3221225786 ] ||
  fail "redirected input: exit status $(run_status "$work/redirected-input"), not STATUS_CONTROL_C_EXIT"
expect_console_restored redirected-input "$work/redirected-input"

# Every cell is drawn as its code page 437 glyph: a scene name beyond ASCII, typed in UTF-16,
# and an escape sequence in GLUE that must not drive the console.
LC_ALL=C.UTF-8 scene='café' environment="GLUE=$'\\e[2J'" start_run glyphs "$work/glyphs"
wait_for_row glyphs 6 "Number of cols [320] ?"
expect_row glyphs 1 "BANDJOBS: Create batchfiles for running café.POV"
expect_row glyphs 3 "Glue Directory = ←[2J\\"
tmux_ send-keys -t glyphs Escape
sleep 0.2
tmux_ send-keys -t glyphs C-c
wait_for_row glyphs 7 "Hit any key to return to system"
sleep 0.5
tmux_ send-keys -t glyphs x
wait_for_end "$work/glyphs"
expect_console_restored glyphs "$work/glyphs"

# A console smaller than the screen shows one line that says so, wrapped to the window's width,
# in place of the screen; the dialog goes on unseen.
columns=60 rows=20 start_run too-small "$work/too-small"
wait_for_row too-small 1 "bandjobs needs a terminal of at least 80 x 24 characters; th"
expect_row too-small 2 "is one is 60 x 20."
expect_row too-small 3 ""
tmux_ send-keys -t too-small 6 4 0 Enter 4 8 0 Enter 3 Enter
wait_for_end "$work/too-small"
[ "$(run_status "$work/too-small")" = 0 ] || fail "too small: exit status $(run_status "$work/too-small")"
expect_job "$work/too-small" 640 480 3
expect_row too-small 1 "bandjobs needs a terminal of at least 80 x 24 characters; th"
expect_console_restored too-small "$work/too-small"

finish_tests
