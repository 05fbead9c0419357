#!/usr/bin/env bash
# ctest-labels: slow;slurm;povray
# bandrun slurm --wait on a real single-node Slurm that the test starts itself (munge,
# slurmctld and slurmd with a private configuration under a temporary directory, stopped by
# process id at the end): a 3-part job gives the full render's picture, its parts run at the
# same time, and a failing part cancels the glue job, leaves no picture and is named; resumed,
# only that part is submitted.
set -euo pipefail
: "${BANDRUN:?}" "${BANDJOBS:?}" "${SOURCE_DIR:?}"
source "$SOURCE_DIR/tests/support/slurm_cluster.sh"
source "$(dirname "$0")/../support/test_lib.sh"
start_test_slurm_for_jobs

# One POV-Ray thread per part, as a task of one processor would render: a picture of this
# size then takes each part a few seconds.
switches=(povray -p -a -v +wt1)
width=2400 height=1800

# job DIR WIDTH HEIGHT: a 3-part job written by bandjobs in DIR, the scene beside it.
job() {
  mkdir -p "$1" && cp "$SOURCE_DIR/samples/chess.pov" "$1/"
  (cd "$1" && printf '%s\n%s\n3\n' "$2" "$3" |
    env -u GLUE -u SCENE "$BANDJOBS" chess "${switches[@]}" > /dev/null)
}

# The array job's id from bandrun's line "bandrun: parts 1-3: Slurm job <id> (...".
parts_job() { sed -n 's/^bandrun: parts 1-3: Slurm job \([0-9]*\) .*/\1/p' "$1"; }
glue_job() { sed -n 's/.*; glue: Slurm job \([0-9]*\)$/\1/p' "$1"; }

# field RECORD NAME: a field of one line of scontrol -o show job.
field() { tr ' ' '\n' <<< "$1" | sed -n "s/^$2=//p"; }

# --- The whole job, its parts at the same time.
dir="$scratch/job"
job "$dir" "$width" "$height"
status=0
(cd "$dir" && timeout 120 "$BANDRUN" slurm --wait > "$scratch/out.txt" 2> "$scratch/err.txt") ||
  status=$?
[ "$status" = 0 ] || fail "job: status $status: $(tail -3 "$scratch/err.txt")"
povray "${switches[@]:1}" -d +ft "+w$width" "+h$height" "+I$dir/chess.pov" \
  "+O$scratch/full.tga" > /dev/null 2>&1
head -c $((18 + 3 * width * height)) "$scratch/full.tga" > "$scratch/reference.tga"
cmp -s "$dir/chess.TGA" "$scratch/reference.tga" || fail "job: the picture differs from the full render"
parts=$(parts_job "$scratch/out.txt")
glue=$(glue_job "$scratch/out.txt")
[ -n "$parts" ] && [ -n "$glue" ] || fail "job: no job ids printed: $(cat "$scratch/out.txt")"
for n in 1 2 3; do
  grep -qx "bandrun: part $n: COMPLETED" "$scratch/out.txt" || fail "job: part $n's end not told"
  [ -s "$dir/bandrun-$parts-$n.out" ] || fail "job: no log bandrun-$parts-$n.out"
  grep -q "bandrun: part $n rendered" "$dir/bandrun-$parts-$n.out" 2> /dev/null ||
    fail "job: part $n's log does not tell its end"
done
grep -q 'Creating Output file = chess.TGA' "$dir/bandrun-$glue-glue.out" 2> /dev/null ||
  fail "job: the glue's log holds no bandcat run"
grep -qx "bandrun: glue: COMPLETED; its log: $dir/bandrun-$glue-glue.out" "$scratch/out.txt" ||
  fail "job: the glue's end not told"
# Slurm's own record of each task's start and end: every part started before any ended.
latest_start=0 earliest_end=99999999999
while read -r record; do
  start=$(date -d "$(field "$record" StartTime)" +%s)
  end=$(date -d "$(field "$record" EndTime)" +%s)
  echo "part $(field "$record" ArrayTaskId): $(field "$record" StartTime) to $(field "$record" EndTime)"
  [ "$start" -gt "$latest_start" ] && latest_start=$start
  [ "$end" -lt "$earliest_end" ] && earliest_end=$end
done < <(scontrol -o show job "$parts")
[ "$latest_start" -lt "$earliest_end" ] ||
  fail "job: the parts did not overlap (last start $latest_start, first end $earliest_end)"

# --- A failing part: part 2's render line edited to a scene with a parse error.
dir="$scratch/failing"
job "$dir" 64 48
printf 'sphere { <0, 0, 0> 1 \n' > "$dir/broken.pov"
sed -i 's/-ichess\.pov/-ibroken.pov/' "$dir/part2.bat"
status=0
(cd "$dir" && timeout 120 "$BANDRUN" slurm --wait > "$scratch/out.txt" 2> "$scratch/err.txt") ||
  status=$?
[ "$status" != 0 ] || fail "failing part: status 0"
parts=$(parts_job "$scratch/out.txt")
glue=$(glue_job "$scratch/out.txt")
grep -qx "bandrun: part 2 failed: FAILED, exit code [1-9][0-9]*:0; its log: $dir/bandrun-$parts-2.out" \
  "$scratch/err.txt" || fail "failing part: part 2 not named with its log: $(cat "$scratch/err.txt")"
grep -qx "bandrun: the glue job $glue was cancelled (DependencyNeverSatisfied): no picture" \
  "$scratch/err.txt" || fail "failing part: the glue's cancellation not told"
grep -q 'part [13] failed' "$scratch/err.txt" && fail "failing part: other parts named"
grep -q 'part 2: the render failed' "$dir/bandrun-$parts-2.out" ||
  fail "failing part: the log does not hold the cause"
[ "$(field "$(scontrol -o show job "$glue")" JobState)" = CANCELLED ] ||
  fail "failing part: the glue job is not cancelled"
[ -z "$(find "$dir" -maxdepth 1 -iname 'chess.tga')" ] || fail "failing part: a picture"

# --- Resumed after the failing part: only part 2 is submitted, a one-task array, and the
# picture is the full render's.
sed -i 's/-ibroken\.pov/-ichess.pov/' "$dir/part2.bat"
status=0
(cd "$dir" && timeout 120 "$BANDRUN" slurm --resume --wait > "$scratch/out.txt" \
  2> "$scratch/err.txt") || status=$?
[ "$status" = 0 ] || fail "resumed: status $status: $(tail -3 "$scratch/err.txt")"
for n in 1 3; do
  grep -q "^bandrun: part $n: done [0-9:]*, kept$" "$scratch/out.txt" || fail "resumed: part $n not kept"
done
parts=$(sed -n 's/^bandrun: parts 2: Slurm job \([0-9]*\) .*/\1/p' "$scratch/out.txt")
[ -n "$parts" ] || fail "resumed: not part 2 alone submitted: $(cat "$scratch/out.txt")"
tasks=$(scontrol -o show job "$parts" | while read -r record; do field "$record" ArrayTaskId; done)
[ "$tasks" = 2 ] || fail "resumed: the array's tasks in Slurm's records: [$tasks], not [2]"
povray "${switches[@]:1}" -d +ft +w64 +h48 "+I$dir/chess.pov" "+O$scratch/small.tga" \
  > /dev/null 2>&1
head -c $((18 + 3 * 64 * 48)) "$scratch/small.tga" > "$scratch/small-reference.tga"
cmp -s "$dir/chess.TGA" "$scratch/small-reference.tga" ||
  fail "resumed: the picture differs from the full render"

finish_tests \
  "bandrun slurm: the job glued to the full render with its parts at once; a failing part named"
