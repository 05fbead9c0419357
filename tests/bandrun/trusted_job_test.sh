#!/usr/bin/env bash
# ctest-labels: slow;povray
# A job bandrun can trust, with real POV-Ray through bandrender: a flag that an earlier run
# left does not count (the glue waits for this run's and says why), and two runs of a job in
# one directory never render a part twice: the second is refused each part the first holds,
# names it and ends 1 without gluing, while the first ends with the whole picture. A job whose
# flags land where its glue does not wait is refused before its first render.
set -euo pipefail
: "${BANDRUN:?}" "${BANDJOBS:?}" "${SOURCE_DIR:?}"
source "$(dirname "$0")/../support/test_lib.sh"
bandrender="$(dirname "$BANDRUN")/bandrender"
[ -x "$bandrender" ] || give_up "no bandrender beside $BANDRUN: the render lines need it"

# new_job DIR PARTS [GLUE]: a 64 x 48 job of the chess scene in DIR.
new_job() {
  mkdir -p "$1" && cp "$SOURCE_DIR/samples/chess.pov" "$1/"
  (cd "$1" && printf '64\n48\n%s\n' "$2" | env -u GLUE -u SCENE ${3:+GLUE="$3"} "$BANDJOBS" chess \
    > /dev/null)
}

same_as_full_render() {
  povray -p -a -v -d +ft +w64 +h48 "+I$1/chess.pov" "+O$scratch/full.tga" > /dev/null 2>&1
  head -c $((18 + 3 * 64 * 48)) "$scratch/full.tga" > "$scratch/reference.tga"
  cmp -s "$1/chess.TGA" "$scratch/reference.tga"
}

# --- An earlier run's flag: part 1's flag is from before the scene was edited. The last part
# glues only once part 1 has rendered again, and says why it waits.
job="$scratch/earlier"
new_job "$job" 2
echo 'Done. ' > "$job/TGA1DONE.FLG"
touch -d '-1 hour' "$job/TGA1DONE.FLG"
touch "$job/chess.pov"  # the scene edited since
(cd "$job" && exec timeout 120 "$BANDRUN" part 2 > "$job/last.txt" 2>&1) &
last=$!
wait_until "the last part saying why it waits" \
  grep -q 'part 1: its flag is older than chess.pov, an earlier run.s: waiting' "$job/last.txt"
[ ! -e "$job/chess.TGA" ] || fail "earlier flag: glued before part 1 rendered again"
(cd "$job" && "$BANDRUN" part 1 > "$job/first.txt" 2>&1) || fail "earlier flag: part 1 failed"
status=0
wait "$last" || status=$?
[ "$status" = 0 ] || fail "earlier flag: the last part ended $status: $(tail -2 "$job/last.txt")"
same_as_full_render "$job" || fail "earlier flag: the picture differs from the full render"

# --- Two bandrun local at once: the second finds every part held by the first.
job="$scratch/twice"
new_job "$job" 2
mkdir "$scratch/held"
cp "$SOURCE_DIR/tests/support/stand_in_bandrender.sh" "$scratch/held/bandrender"
sed -i "s|^POVRAY |$scratch/held/bandrender povray |" "$job"/part?.bat
export STAND_IN_RELEASE="$job/release" STAND_IN_BANDRENDER="$bandrender"
(cd "$job" && exec timeout 120 "$BANDRUN" local > "$job/first.txt" 2>&1) &
first=$!
wait_until "the first run holding both parts' locks" \
  test -e "$job/.bandrun/part1.lock" -a -e "$job/.bandrun/part2.lock"
status=0
(cd "$job" && timeout 60 "$BANDRUN" local > "$job/second.txt" 2> "$job/second-errors.txt") ||
  status=$?
[ "$status" = 1 ] || fail "twice: the second run ended $status, not 1"
for part in 1 2; do
  grep -q "^bandrun: part $part is being rendered by another run (computer $(hostname), process [0-9]*, since .*): not started twice" \
    "$job/second-errors.txt" || fail "twice: part $part not named: $(cat "$job/second-errors.txt")"
done
! grep -q 'Creating Output' "$job/second.txt" || fail "twice: the second run glued"
# No reset while the parts render.
status=0
(cd "$job" && "$BANDRUN" reset > /dev/null 2> "$job/reset-errors.txt") || status=$?
[ "$status" = 1 ] || fail "reset while rendering: status $status, not 1"
grep -q '^bandrun: part 1 is being rendered (computer .*): nothing was reset' \
  "$job/reset-errors.txt" || fail "reset while rendering: $(cat "$job/reset-errors.txt")"
[ -e "$job/.bandrun/part1.lock" ] || fail "reset while rendering: a live run's lock removed"
touch "$job/release"
status=0
wait "$first" || status=$?
[ "$status" = 0 ] || fail "twice: the first run ended $status: $(tail -3 "$job/first.txt")"
same_as_full_render "$job" || fail "twice: the picture differs from the full render"
[ -z "$(find "$job/.bandrun" -name '*.lock')" ] || fail "twice: a lock left behind"

# --- A reset after the job: the batch files, the scene and the picture stay, nothing else.
echo 'Done. ' > "$job/tga1done.flg"  # as a DOS computer writes it
# Each part's log and progress file are there from its render.
rm "$job"/*.txt "$job/release"
(cd "$job" && "$BANDRUN" reset > "$scratch/reset.txt") || fail "reset: status $?"
[ "$(cd "$job" && find . -type f | sort | tr '\n' ' ')" = \
  "./chess.TGA ./chess.pov ./glue.bat ./part1.bat ./part2.bat " ] ||
  fail "reset: left $(cd "$job" && find . -type f | sort | tr '\n' ' ')"
grep -qx 'bandrun: reset: removed 1 flag files, 2 band images, 2 logs, 4 locks and records' \
  "$scratch/reset.txt" || fail "reset: said $(cat "$scratch/reset.txt")"

# --- The glue directory compared as a real directory, before the first render: the job's own
# directory named by its path or through a drive is accepted; another one is refused at once.
ln -s "$scratch" "$scratch/drive-n"
mkdir "$scratch/glue"
# case | GLUE | DOS_DRIVE_N | expected status
while IFS='|' read -r case glue drive expected; do
  job="$scratch/$case"
  export DOS_DRIVE_N="$drive"
  new_job "$job" 2 "$glue"
  status=0
  (cd "$job" && timeout 60 "$BANDRUN" local < /dev/null > "$job/run.txt" \
    2> "$job/errors.txt") || status=$?
  [ "$status" = "$expected" ] || fail "$case: status $status, not $expected: $(cat "$job/errors.txt")"
  if [ "$expected" = 0 ]; then
    same_as_full_render "$job" || fail "$case: the picture differs from the full render"
    continue
  fi
  grep -qx "bandrun: the parts write their flag files in $job, but part2.bat glues in $scratch/glue, where the glue would wait for them for ever: run the job from $scratch/glue, or write it with GLUE unset" \
    "$job/errors.txt" || fail "$case: not refused as it should be: $(cat "$job/errors.txt")"
  [ -z "$(find "$job" -iname 'part?.tga')" ] || fail "$case: a part rendered before the refusal"
done << EOF
path|$scratch/path/|$scratch|0
drive|n:\\drive|$scratch/drive-n|0
elsewhere|n:\\glue|$scratch|1
EOF

finish_tests "bandrun: an earlier run's flag waited for and named; a part held by another run not started twice"
