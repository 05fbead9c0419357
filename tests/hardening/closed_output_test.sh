#!/usr/bin/env bash
# bandcat with a standard output that cannot be written: closed (>&-), a pipe whose reader has
# gone (a closed pipe, `| head -c 10`). The run ends through its failure path: status 1, no
# picture, an older one of the name untouched, no temporary file. (bandjobs under the same is
# checked in tests/bandjobs/unwritable_output_test.sh.)
set -euo pipefail
: "${BANDCAT:?path of the built bandcat}" "${SOURCE_DIR:?the repository}"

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
