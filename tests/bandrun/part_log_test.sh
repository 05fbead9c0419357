#!/usr/bin/env bash
# ctest-labels: slow;povray
# Each part's renderer writes into its own log, part<N>.log in the job's directory, not onto
# bandrun's output: real POV-Ray through bandrender, its banner in the log behind a header line
# (time, computer, try). A failed part is named with its log and the log's last lines, and the
# log of a failed try survives the retry that follows it.
set -euo pipefail
: "${BANDRUN:?}" "${BANDJOBS:?}" "${SOURCE_DIR:?}"
source "$(dirname "$0")/../support/test_lib.sh"
[ -x "$(dirname "$BANDRUN")/bandrender" ] ||
  give_up "no bandrender beside $BANDRUN: the render lines need it"

job="$scratch/job"
mkdir -p "$job" && cp "$SOURCE_DIR/samples/chess.pov" "$job/"
(cd "$job" && printf '64\n48\n2\n' | env -u GLUE -u SCENE "$BANDJOBS" chess povray -p -a -v > /dev/null)
computer=$(hostname)

(cd "$job" && "$BANDRUN" local > "$scratch/local.txt" 2>&1) ||
  give_up "bandrun local failed: $(tail -3 "$scratch/local.txt")"
for part in 1 2; do
  log="$job/part$part.log"
  head -1 "$log" 2> /dev/null |
    grep -Eq "^=== bandrun: part $part, try 1, on $computer, [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} UTC ===$" ||
    fail "part $part: its log does not start with its header: $(head -1 "$log" 2>&1)"
  grep -q 'Persistence of Vision' "$log" || fail "part $part: no renderer's banner in its log"
done
! grep -q 'Persistence of Vision' "$scratch/local.txt" ||
  fail "the renderer's banner reached bandrun's own output"
grep -q '^bandrun: part 2 rendered in [0-9]:[0-9][0-9]$' "$scratch/local.txt" ||
  fail "part 2's end and time not told: $(cat "$scratch/local.txt")"
grep -q '^bandrun: the picture chess.TGA is complete$' "$scratch/local.txt" ||
  fail "the picture's name not told"

# Part 2 fails (its scene does not parse), then renders once its line is mended: both tries
# stay in its log, after the try of the whole job.
printf 'sphere { <0, 0, 0> 1 \n' > "$job/broken.pov"
sed -i 's/-ichess\.pov/-ibroken.pov/' "$job/part2.bat"
status=0
(cd "$job" && "$BANDRUN" part 2 --no-glue > "$scratch/failed.txt" 2> "$scratch/errors.txt") ||
  status=$?
[ "$status" != 0 ] || fail "the failing part ended with status 0"
head -1 "$scratch/errors.txt" |
  grep -q '^bandrun: part 2: the render failed: bandrender povray ended with status [1-9][0-9]*; its log: part2.log, ending:$' ||
  fail "the failed part not named with its log: $(head -1 "$scratch/errors.txt")"
grep -q '^    .*Parse Error' "$scratch/errors.txt" ||
  fail "the log's last lines do not show the parse error: $(cat "$scratch/errors.txt")"
[ "$(grep -c '^    ' "$scratch/errors.txt")" -le 5 ] || fail "more than the log's last 5 lines"
sed -i 's/-ibroken\.pov/-ichess.pov/' "$job/part2.bat"
(cd "$job" && "$BANDRUN" part 2 --no-glue > /dev/null 2>&1) || fail "the mended part failed"
[ "$(grep -c '^=== bandrun: part 2, try [123], on ' "$job/part2.log")" = 3 ] ||
  fail "part 2's log does not hold its three tries: $(grep '^===' "$job/part2.log")"
sed -n '/try 2, on/,/try 3, on/p' "$job/part2.log" | grep -q 'Parse Error' ||
  fail "the failed try's messages did not survive the retry"
[ "$(grep -c 'Persistence of Vision(tm) Ray Tracer' "$job/part2.log")" = 3 ] || fail "not every try's banner"

finish_tests "each part's renderer in its own log, every try behind its header"
