#!/usr/bin/env bash
# `bandcat ... | head -c 10`: the reader takes the start of the banner and goes. The run ends
# through its failure path: status 1, no picture, an older one of the name untouched, no
# unfinished picture left. One progress text per row, far more than a pipe holds, meets the
# reader's end for certain. (A pipe closed from the start and a closed standard output are
# checked in tests/bandcat/closed_output_test.sh.)
set -euo pipefail
: "${BANDCAT:?path of the built bandcat}" "${SOURCE_DIR:?the repository}"

source "$(dirname "$0")/../support/test_lib.sh"
work=$scratch

make_band() { /usr/bin/python3 "$SOURCE_DIR/tests/bandcat/make_band.py" "$@"; }
make_band "$work/part1.tga" 2 30000 0 15000
make_band "$work/part2.tga" 2 30000 15000 15000

dir="$work/glue"
mkdir "$dir"
printf 'older picture' > "$dir/chess.TGA"
cp "$dir/chess.TGA" "$work/older.TGA"
got=$(cd "$dir" && { "$BANDCAT" chess "$work/part1.tga" "$work/part2.tga" |
        head -c 10 | od -An -c | tr -d ' \n'; echo " ${PIPESTATUS[0]}"; })
[ "${got% *}" = '\n\nTARGA-24' ] || fail "head read [${got% *}]"
[ "${got##* }" = 1 ] || fail "exit status ${got##* }, expected 1"
left=$(ls -A "$dir" | tr '\n' ' ')
[ "$left" = 'chess.TGA ' ] && cmp -s "$work/older.TGA" "$dir/chess.TGA" ||
  fail "the older picture did not stay alone (left: $left)"

finish_tests
