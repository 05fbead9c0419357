#!/usr/bin/env bash
# The dimension dialog with redirected standard streams: answers as lines of a text file, LF
# or CR LF, the refusals on standard output, the end of the input and a Ctrl-C byte.
set -euo pipefail

source "$(dirname "$0")/../support/test_lib.sh"
cd "$scratch"

# Runs bandjobs on the given input bytes in a directory of its own; stdout in <name>/out,
# the exit status in <name>/status.
run() {  # name, printf format of the input
  mkdir "$1"
  local status=0
  # shellcheck disable=SC2059
  (cd "$1" && printf "$2" | env -u GLUE -u SCENE "$BANDJOBS" chess > out) || status=$?
  echo "$status" > "$1/status"
}

expect_status() {  # name, expected
  [ "$(cat "$1/status")" = "$2" ] || fail "$1: exit status $(cat "$1/status"), expected $2"
}

# The bytes of out from the first question on.
dialog_output() { sed -n '/^Number of cols/,$p' "$1/out"; }

expect_output_contains() {  # name, bytes (printf format)
  # shellcheck disable=SC2059
  printf "$2" > "$1/expected.part"
  if ! grep -qF -f <(od -An -tx1 -v "$1/expected.part" | tr -d ' \n') \
       <(od -An -tx1 -v "$1/out" | tr -d ' \n'); then
    fail "$1: output lacks $(od -c "$1/expected.part" | head -3)"
  fi
}

# The answers as the batch files show them: the render lines' size and the number of parts.
expect_job() {  # name, width, height, parts
  grep -q -- "-w$2 -h$3 " "$1/part$4.bat" 2>/dev/null || fail "$1: part$4.bat lacks -w$2 -h$3"
  [ ! -e "$1/part$(($4 + 1)).bat" ] || fail "$1: more than $4 parts"
}

no_batch_files() {  # name
  if ls "$1"/*.bat >/dev/null 2>&1; then fail "$1: batch files written"; fi
}

# LF and CR LF lines give the same run.
run lf '640\n480\n3\n'
run crlf '640\r\n480\r\n3\r\n'
expect_status lf 0
expect_status crlf 0
cmp -s lf/out crlf/out || fail "LF and CR LF answers give different output"
[ "$(ls lf)" = "$(ls crlf)" ] || fail "LF and CR LF answers write different files"
# The three questions, the three prompts, and the height question redrawn for width 640.
# With both streams redirected the line end after Enter goes nowhere, as the echo does: the
# next text follows the "? " on its line, unless the fit rule ends the line first.
expect_output_contains lf \
  'Number of cols [320]\r\nNumber of rows [200]\r\nHow many parts? [2] (max=9) \r\n? \r\n'
expect_output_contains lf '\r\nNumber of rows [480]\r\n? ? Writing part1.bat\r\n'
dialog_output lf | grep -q 'Redo\|Overflow' && fail "lf: an answer was refused"
expect_job lf 640 480 3
expect_job crlf 640 480 3

# Empty lines take the defaults.
run defaults '\n\n\n'
expect_status defaults 0
expect_output_contains defaults '\r\nNumber of rows [200]\r\n? ? Writing part1.bat\r\n'
expect_job defaults 320 200 2

# Width 800 shows the table's 680.
run width800 '800\n\n\n'
expect_output_contains width800 '\r\nNumber of rows [680]\r\n'
expect_job width800 800 680 2

# Parts above 9 are 9.
run parts '1000\n\n10\n'
expect_job parts 1000 1000 9

# Refusals on standard output, each followed by a new "? ".
run refused 'abc\n99999\n1.5%%\n640\n\n\n'
expect_status refused 0
redo='\r\nRedo from start\r\n? '
expect_output_contains refused "? $redo\\r\\nOverflow$redo\\r\\nType mismatch$redo"
expect_output_contains refused '\r\nNumber of rows [480]\r\n'
expect_job refused 640 480 2

# Editing bytes: 13 alone ends a line, 8 is Backspace, 27 is Esc, 127 is a character.
run editing '650\b\b40\r99\033\r3\r'
expect_status editing 0
expect_job editing 640 480 3
run delete '64\1770\n\n\n'
expect_status delete 1
expect_output_contains delete '? \r\nRedo from start\r\n'

# Every byte of a run's output: after each answer only "? ", no line end of its own.
run whole 'abc\n\n\n\n'
expect_status whole 0
{
  printf 'BANDJOBS: Create batchfiles for running chess.POV\r\nGlue Directory = \r\n'
  printf 'Scenefile Dirctory = \r\nNumber of cols [320]\r\nNumber of rows [200]\r\n'
  printf 'How many parts? [2] (max=9) \r\n? \r\nRedo from start\r\n? \r\n%80s\r\n' ''
  printf 'Number of rows [200]\r\n? ? Writing part1.bat\r\nWriting part2.bat\r\n'
  printf 'Writing glue.bat\r\n'
} > whole/expected
cmp -s whole/expected whole/out || fail "whole: output is"$'\n'"$(od -c whole/out)"

# The input ends before the last answer: "Input past end of file", no batch file.
run ended '640\n480\n'
expect_status ended 1
expect_output_contains ended 'Input past end of file in module BANDJOBS at address '
no_batch_files ended
run empty ''
expect_status empty 1
expect_output_contains empty '? \r\nInput past end of file'

# A Ctrl-C byte: "*Break*" after the prompt, status 130, nothing written.
run break '64\003\n480\n3\n'
expect_status break 130
expect_output_contains break '? *Break*'
no_batch_files break

finish_tests
