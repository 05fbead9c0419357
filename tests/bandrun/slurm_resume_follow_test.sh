#!/usr/bin/env bash
# ctest-labels: slow;slurm;povray
# bandrun slurm --resume --parsable, then --follow, on the private Slurm of the tests: a job
# rendered here whose part 2 band is then removed submits part 2 alone (the two ids alone on
# standard output); --follow waits for that task and the glue only and ends, and status shows
# parts 1 and 3 kept, not in the job.
set -euo pipefail
: "${BANDRUN:?}" "${BANDJOBS:?}" "${SOURCE_DIR:?}"
source "$SOURCE_DIR/tests/support/slurm_cluster.sh"
source "$(dirname "$0")/../support/test_lib.sh"
start_test_slurm_for_jobs

# in_job ARGUMENTS...: bandrun in the job's directory; leaves status, out.txt, err.txt.
in_job() {
  status=0
  (cd "$dir" && timeout 60 "$BANDRUN" "$@" > "$scratch/out.txt" 2> "$scratch/err.txt") ||
    status=$?
}

dir="$scratch/job"
mkdir -p "$dir" && cp "$SOURCE_DIR/samples/chess.pov" "$dir/"
(cd "$dir" && printf '64\n48\n3\n' | env -u GLUE -u SCENE "$BANDJOBS" chess > /dev/null)
in_job local
[ "$status" = 0 ] || give_up "local: status $status: $(cat "$scratch/err.txt")"
cp "$dir/chess.TGA" "$scratch/reference.tga"
rm "$dir/part2.tga" "$dir/chess.TGA"

in_job slurm --resume --parsable
[ "$status" = 0 ] || give_up "resume: status $status: $(cat "$scratch/err.txt")"
# The two ids alone on standard output; the parts kept said with the failures.
mapfile -t ids < "$scratch/out.txt"
[ "${#ids[@]}" = 2 ] && [[ ${ids[0]} =~ ^[0-9]+$ && ${ids[1]} =~ ^[0-9]+$ ]] ||
  fail "resume: --parsable printed $(cat "$scratch/out.txt")"
parts=${ids[0]}
grep -q "^bandrun: part 1: done [0-9:]*, kept$" "$scratch/err.txt" ||
  fail "resume: part 1 not said kept: $(cat "$scratch/err.txt")"
grep -qx "tasks=2" "$dir/.bandrun/slurm-jobs" ||
  fail "resume: the parts submitted not recorded: $(cat "$dir/.bandrun/slurm-jobs")"

in_job slurm --follow
[ "$status" = 0 ] || fail "follow: status $status (124: it never ended): $(tail -3 "$scratch/err.txt")"
grep -qx "bandrun: part 2: COMPLETED" "$scratch/out.txt" || fail "follow: part 2's end not told"
grep -q "^bandrun: part [13]:" "$scratch/out.txt" && fail "follow: a kept part followed"
grep -q "^bandrun: glue: COMPLETED" "$scratch/out.txt" || fail "follow: the glue's end not told"
cmp -s "$dir/chess.TGA" "$scratch/reference.tga" || fail "follow: the picture is not the job's"

in_job status
[ "$status" = 0 ] || fail "status: ended $status: $(cat "$scratch/out.txt")"
for n in 1 3; do
  grep -Eq "^part $n   rendered      .*, kept, not in Slurm job $parts\$" "$scratch/out.txt" ||
    fail "status: part $n not shown kept: $(cat "$scratch/out.txt")"
done
grep -Eq "^part 2   rendered      [0-9: -]+ UTC, in [0-9:]+\$" "$scratch/out.txt" ||
  fail "status: part 2 not shown rendered: $(cat "$scratch/out.txt")"
grep -Eq "^glue     done; Slurm: COMPLETED\$" "$scratch/out.txt" ||
  fail "status: the glue: $(cat "$scratch/out.txt")"

finish_tests "bandrun slurm --follow after --resume: the submitted part alone followed"
