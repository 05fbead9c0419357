#!/usr/bin/env bash
# Two runs in one directory at once, 200 times: each batch file left is one run's whole file
# (part1.bat of one run beside glue.bat of the other may happen, as with two users in one
# directory), never one run's lines followed by the tail of the other's, and nothing is left
# aside.
set -euo pipefail
: "${BANDJOBS:?}"
source "$(dirname "$0")/../support/test_lib.sh"
work=$scratch
unset GLUE SCENE

printf '640\n480\n3\n' > "$work/a.answers"
printf '320\n200\n3\n' > "$work/b.answers"
run_a() { "$BANDJOBS" alpha povray +a0.3 +am2 +r4 +d < "$work/a.answers" > /dev/null; }
run_b() { "$BANDJOBS" beta < "$work/b.answers" > /dev/null; }
files="glue.bat part1.bat part2.bat part3.bat"

mkdir "$work/a" "$work/b"
(cd "$work/a" && run_a)
(cd "$work/b" && run_b)
for file in $files; do
  cmp -s "$work/a/$file" "$work/b/$file" && fail "the two runs' $file are alike: no test"
done

mixed=0
for pair in $(seq 200); do
  dir="$work/pair$pair"
  mkdir "$dir"
  (cd "$dir" && run_a) & a=$!
  (cd "$dir" && run_b) & b=$!
  wait "$a" || fail "pair $pair: run a failed"
  wait "$b" || fail "pair $pair: run b failed"
  [ "$(ls -A "$dir" | tr '\n' ' ')" = "$files " ] || fail "pair $pair: left $(ls -A "$dir")"
  for file in $files; do
    if ! cmp -s "$dir/$file" "$work/a/$file" && ! cmp -s "$dir/$file" "$work/b/$file"; then
      mixed=$((mixed + 1))
    fi
  done
done
[ "$mixed" -eq 0 ] || fail "$mixed batch files were neither run's whole file"

finish_tests
