#!/usr/bin/env bash
# Standard output that cannot be written: closed (>&-), a pipe whose reader has gone (a
# closed pipe, `| head -c 10`). Both programs end through their failure path: bandjobs writes
# no batch file and no screen text lands in one; bandcat leaves no picture and keeps an older
# one untouched.
set -euo pipefail
: "${BANDJOBS:?path of the built bandjobs}" "${BANDCAT:?path of the built bandcat}"
: "${SOURCE_DIR:?the repository}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Runs a program with standard output a pipe whose read end is already closed; prints its
# exit status.
into_closed_pipe() {  # program arguments...
  /usr/bin/python3 -c '
import os, subprocess, sys
reader, writer = os.pipe()
os.close(reader)
print(subprocess.run(sys.argv[1:], stdout=writer).returncode)' "$@"
}

expect_status() {  # name, expected, actual
  [ "$2" = "$3" ] || fail "$1: exit status $3, expected $2"
}

expect_empty_directory() {  # name, directory
  local left
  left=$(ls -A "$2" | tr '\n' ' ')
  [ -z "$left" ] || fail "$1: left $left"
}

# bandjobs: closed, and a closed pipe. The answers come from a file so that the directory
# holds nothing else.
answers="$work/answers.txt"
printf '640\n480\n3\n' > "$answers"
for how in closed pipe; do
  dir="$work/bandjobs-$how"
  mkdir "$dir"
  status=0
  if [ "$how" = closed ]; then
    (cd "$dir" && exec "$BANDJOBS" chess < "$answers" >&-) || status=$?
  else
    status=$(cd "$dir" && into_closed_pipe "$BANDJOBS" chess < "$answers")
  fi
  expect_status "bandjobs, $how output" 1 "$status"
  expect_empty_directory "bandjobs, $how output" "$dir"
done

# bandcat: one progress text per row, far more than a pipe holds, so the reader's end is met
# for certain.
bands="$work/bands"
mkdir "$bands"
make_band() { /usr/bin/python3 "$SOURCE_DIR/tests/bandcat/make_band.py" "$@"; }
make_band "$bands/part1.tga" 2 30000 0 15000
make_band "$bands/part2.tga" 2 30000 15000 15000
for how in closed pipe head; do
  dir="$work/bandcat-$how"
  mkdir "$dir"
  printf 'older picture' > "$dir/chess.TGA"
  cp "$dir/chess.TGA" "$work/older.TGA"
  status=0
  case $how in
    closed) (cd "$dir" && exec "$BANDCAT" chess "$bands/part1.tga" "$bands/part2.tga" >&-) ||
              status=$? ;;
    pipe) status=$(cd "$dir" && into_closed_pipe "$BANDCAT" chess "$bands/part1.tga" \
                     "$bands/part2.tga" < /dev/null) ;;
    head)
      got=$(cd "$dir" && { "$BANDCAT" chess "$bands/part1.tga" "$bands/part2.tga" |
              head -c 10 | od -An -c | tr -d ' \n'; echo " ${PIPESTATUS[0]}"; })
      [ "${got% *}" = '\n\nTARGA-24' ] || fail "bandcat, head: read [${got% *}]"
      status=${got##* } ;;
  esac
  expect_status "bandcat, $how output" 1 "$status"
  left=$(ls -A "$dir" | tr '\n' ' ')
  [ "$left" = 'chess.TGA ' ] && cmp -s "$work/older.TGA" "$dir/chess.TGA" ||
    fail "bandcat, $how output: the older picture did not stay alone (left: $left)"
done

[ "$failures" -eq 0 ] && echo "all passed"
exit "$failures"
