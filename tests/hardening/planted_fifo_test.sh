#!/usr/bin/env bash
# A FIFO planted under a name that a run opens (anyone may plant one in a shared directory):
# opening it would wait for the other end forever. bandjobs refuses it as a part batch file
# ("Path/File access error", the part batch file before it complete), bandcat as a band image
# ("Couldn't open file"), each at once, with status 1, and the FIFO stays as it was.
set -euo pipefail
: "${BANDJOBS:?path of the built bandjobs}" "${BANDCAT:?path of the built bandcat}"
: "${SOURCE_DIR:?the repository}"

source "$(dirname "$0")/../support/test_lib.sh"
work=$scratch

# Runs a program with a time limit; its status (124: it hung) and console in the work dir.
run_bounded() {  # name, directory, program arguments...
  local name=$1 dir=$2 status=0; shift 2
  (cd "$dir" && exec timeout 10 "$@" < "$work/answers.txt" > "$work/$name.txt") || status=$?
  [ "$status" = 1 ] || fail "$name: exit status $status, expected 1 (124: it waited)"
  [ -p "$dir/$fifo" ] || fail "$name: the FIFO $fifo did not stay"
}

expect_console_line() {  # name, line
  tr '\r' '\n' < "$work/$1.txt" | grep -qxF -- "$2" ||
    fail "$1: no line [$2] in: $(tr '\r\n' '  ' < "$work/$1.txt" | tail -c 200)"
}

printf '640\n480\n3\n' > "$work/answers.txt"

mkdir "$work/reference" "$work/jobs"
(cd "$work/reference" && "$BANDJOBS" chess < "$work/answers.txt" > /dev/null)
fifo=part2.bat
mkfifo "$work/jobs/$fifo"
run_bounded bandjobs "$work/jobs" "$BANDJOBS" chess
tr '\r' '\n' < "$work/bandjobs.txt" | grep -q '^Path/File access error in module BANDJOBS' ||
  fail "bandjobs: no Path/File access error report"
cmp -s "$work/reference/part1.bat" "$work/jobs/part1.bat" || fail "bandjobs: part1.bat not complete"

mkdir "$work/glue"
/usr/bin/python3 "$SOURCE_DIR/tests/bandcat/make_band.py" "$work/glue/part1.tga" 4 4 0 2
fifo=part2.tga
mkfifo "$work/glue/$fifo"
run_bounded "bandcat, later band" "$work/glue" "$BANDCAT" chess part1.tga part2.tga
expect_console_line "bandcat, later band" "ERROR - Couldn't open file part2.tga"
run_bounded "bandcat, first band" "$work/glue" "$BANDCAT" chess part2.tga part1.tga
expect_console_line "bandcat, first band" "ERROR - Couldn't open file part2.tga[.TGA]"
left=$(ls -A "$work/glue" | tr '\n' ' ')
[ "$left" = 'part1.tga part2.tga ' ] || fail "bandcat: left [$left]"

finish_tests
