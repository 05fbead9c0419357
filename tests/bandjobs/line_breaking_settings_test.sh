#!/usr/bin/env bash
# A CR, LF or Ctrl-Z in the scene name, GLUE, SCENE or the switches would turn one batch line
# into several (SCENE=$'x\r\ndel *.*\r\n' would put a "del *.*" line into every part file).
# Such a run is refused right after the title and directory lines, before the dialog asks
# anything, with "Bad file name" or "Illegal function call"; nothing is written.
set -euo pipefail
: "${BANDJOBS:?}"
source "$(dirname "$0")/../support/test_lib.sh"
work=$scratch

hex='[0-9A-F][0-9A-F][0-9A-F][0-9A-F]'
case_number=0

# refused message, environment assignments..., --, arguments...
refused() {
  local message=$1
  shift
  local environment=()
  while [ "$1" != -- ]; do environment+=("$1"); shift; done
  shift
  case_number=$((case_number + 1))
  local dir="$work/$case_number"
  mkdir -p "$dir/glue"
  local status=0
  (cd "$dir" && printf '640\n480\n3\n' |
    env -u GLUE -u SCENE "${environment[@]}" "$BANDJOBS" "$@" > "$work/$case_number.out") ||
    status=$?
  local out
  out="$(cat "$work/$case_number.out"; echo x)"
  [ "$status" = 1 ] || fail "case $case_number: status $status, expected 1"
  [[ "$out" == *$'Scenefile Dirctory = '*$'\r\n\r\n'"$message in module BANDJOBS at address "$hex:$hex$'\r\nx' ]] ||
    fail "case $case_number: output"$'\n'"$(cat -A "$work/$case_number.out")"
  [[ "$out" != *'Number of cols'* ]] || fail "case $case_number: the dialog was shown"
  [ -z "$(ls -A "$dir/glue")" ] && [ "$(ls -A "$dir")" = glue ] ||
    fail "case $case_number: files written: $(ls -AR "$dir")"
}

refused 'Bad file name' -- $'ch\ness'
refused 'Bad file name' -- $'chess\x1a'
refused 'Bad file name' SCENE=$'x\r\ndel *.*\r\n' -- chess
refused 'Bad file name' SCENE=$'d:\\pov\x1a' -- chess
refused 'Bad file name' GLUE=$'glue\r' -- chess
refused 'Bad file name' GLUE=$'glue\ndel *.*' -- chess
refused 'Illegal function call' -- chess povray $'+d\ndel *.*'
refused 'Illegal function call' -- chess $'povray\x1a'
# The scene name is looked at before the switches.
refused 'Bad file name' -- $'ch\ness' $'povray\n'

# A tab and an escape stay ordinary characters: the job is written.
dir="$work/accepted"
mkdir -p "$dir"
(cd "$dir" && printf '640\n480\n3\n' | env -u GLUE SCENE=$'d:\\\tpov' "$BANDJOBS" chess $'povray\t+d' > /dev/null) ||
  fail "accepted: status $?"
grep -q $'^povray\t+d -w640 -h480 -id:\\\\\tpov\\\\chess.pov ' "$dir/part1.bat" ||
  fail "accepted: part1.bat holds $(cat -A "$dir/part1.bat")"

finish_tests
