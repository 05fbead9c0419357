#!/usr/bin/env bash
# The start of a run with standard output redirected: the usage screen and the title lines as
# bytes, line ends as CR LF, and no file written.
set -euo pipefail

source "$(dirname "$0")/../support/test_lib.sh"
source "$(dirname "$0")/../support/bandjobs_usage.sh"
cd "$scratch"

expect_bytes() {  # name, expected file, actual file
  if ! cmp -s "$2" "$3"; then
    fail "$1"
    { echo "expected:"; od -c "$2" | head -20; echo "got:"; od -c "$3" | head -20; } >&2
  fi
}

# The run goes on to the dialog after these lines; only their start is compared.
expect_start() {  # name, expected file, actual file
  head -c "$(wc -c < "$2")" "$3" > "$3.start"
  expect_bytes "$1" "$2" "$3.start"
}

expect_status() {  # name, expected, actual
  [ "$2" = "$3" ] || fail "$1: status $3, expected $2"
}

printf '%s\r\n' "${bandjobs_usage[@]}" > usage.expected

for tail in none blanks; do
  mkdir "run-$tail"
  status=0
  if [ "$tail" = none ]; then
    (cd "run-$tail" && GLUE=glue "$BANDJOBS" > ../usage.out < /dev/null) || status=$?
  else
    (cd "run-$tail" && GLUE=glue "$BANDJOBS" '   ' '  ' > ../usage.out < /dev/null) || status=$?
  fi
  expect_status "usage ($tail)" 0 "$status"
  expect_bytes "usage screen ($tail)" usage.expected usage.out
  [ -z "$(ls -A "run-$tail")" ] || fail "usage ($tail) wrote files"
done

printf '%s\r\n' \
  'BANDJOBS: Create batchfiles for running chess.pov.POV' \
  'Glue Directory = c:\glue\' \
  'Scenefile Dirctory = ' > title.expected
env -u SCENE GLUE=' c:\glue ' glue=ignored "$BANDJOBS" '   Chess.POV   +D1  ' > title.out < /dev/null || true
expect_start "title and directory lines" title.expected title.out

# An escape sequence in a variable reaches the output file as it stands, not the terminal.
printf '%s\r\n' \
  'BANDJOBS: Create batchfiles for running chess.POV' \
  'Glue Directory = ' \
  $'Scenefile Dirctory = \e[2J\\' > escape.expected
env -u GLUE SCENE=$'\e[2J' "$BANDJOBS" chess > escape.out < /dev/null || true
expect_start "variable with an escape sequence" escape.expected escape.out

finish_tests
