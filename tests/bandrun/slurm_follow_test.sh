#!/usr/bin/env bash
# ctest-labels: slow;slurm;povray
# bandrun slurm on the private Slurm of the tests, as its users meet it: options that would
# change the job's shape refused before anything is submitted, a missing log directory
# refused, -j N as the array's limit, the jobs named after the scene, a job directory with
# "%" in its name, --parsable and the recorded ids; --wait that outlives a restart of
# slurmctld; a stopped --wait that says the jobs go on, and --follow that follows them again.
set -euo pipefail
: "${BANDRUN:?}" "${BANDJOBS:?}" "${SOURCE_DIR:?}"
source "$SOURCE_DIR/tests/support/slurm_cluster.sh"
source "$(dirname "$0")/../support/test_lib.sh"
start_test_slurm_for_jobs

# job DIR WIDTH HEIGHT: a 3-part job written by bandjobs in DIR (one POV-Ray thread a part).
job() {
  mkdir -p "$1" && cp "$SOURCE_DIR/samples/chess.pov" "$1/"
  (cd "$1" && printf '%s\n%s\n3\n' "$2" "$3" |
    env -u GLUE -u SCENE "$BANDJOBS" chess povray -p -a -v +wt1 > /dev/null)
}

# field JOB NAME: a field of Slurm's record of JOB (its first line: an array's first task).
field() { scontrol -o show job "$1" | head -1 | tr ' ' '\n' | sed -n "s/^$2=//p"; }

# in DIR ARGUMENTS...: bandrun in DIR; leaves status, out.txt, err.txt.
in_job() {
  local dir=$1
  shift
  status=0
  (cd "$dir" && timeout 120 "$BANDRUN" "$@" > "$scratch/out.txt" 2> "$scratch/err.txt") ||
    status=$?
}

jobs_known() { squeue -h -o %i | wc -l; }

# --- Refused before anything is submitted, with the reason; status 2.
dir="$scratch/refused"
job "$dir" 64 48
while IFS='|' read -r option reason; do
  in_job "$dir" slurm -- "$option" 1-2
  [ "$status" = 2 ] || fail "refused $option: status $status"
  grep -qx "bandrun: the sbatch option $option would change the job's shape: .*$reason.*" \
    "$scratch/err.txt" || fail "refused $option: $(cat "$scratch/err.txt")"
done << 'CASES'
--array|bandrun slurm -j N
-d|dependency
--chdir|glue directory
-W|bandrun slurm --wait
CASES
in_job "$dir" slurm -- -o logs/%x-%A_%a.out
[ "$status" = 2 ] && grep -q "the log directory $dir/logs does not exist" "$scratch/err.txt" ||
  fail "missing log directory: status $status: $(cat "$scratch/err.txt")"
[ "$(jobs_known)" = 0 ] || fail "refused: something was submitted: $(squeue)"

# --- A job directory named 50%job, one part at a time, --parsable: two ids, nothing else.
dir="$scratch/50%job"
job "$dir" 64 48
in_job "$dir" slurm --parsable -j 1 -- --export=NONE
[ "$status" = 0 ] || fail "parsable: status $status: $(cat "$scratch/err.txt")"
grep -q 'warning: --export=NONE keeps' "$scratch/err.txt" || fail "--export=NONE: no warning"
mapfile -t ids < "$scratch/out.txt"
[ "${#ids[@]}" = 2 ] && [[ ${ids[0]} =~ ^[0-9]+$ && ${ids[1]} =~ ^[0-9]+$ ]] ||
  fail "parsable: printed $(cat "$scratch/out.txt")"
grep -qx "parts=${ids[0]}" "$dir/.bandrun/slurm-jobs" && grep -qx "glue=${ids[1]}" \
  "$dir/.bandrun/slurm-jobs" && grep -qx "scene=chess" "$dir/.bandrun/slurm-jobs" ||
  fail "parsable: the ids are not recorded: $(cat "$dir/.bandrun/slurm-jobs")"
for job in "${ids[0]} chess-parts" "${ids[1]} chess-glue"; do
  read -r id name <<< "$job"
  [ "$(field "$id" JobName)" = "$name" ] || fail "job $id's name: $(field "$id" JobName), not $name"
done
[ "$(field "${ids[0]}" ArrayTaskThrottle)" = 1 ] ||
  fail "-j 1: throttle $(field "${ids[0]}" ArrayTaskThrottle)"
in_job "$dir" slurm --follow
[ "$status" = 0 ] || fail "50%job: status $status: $(cat "$scratch/err.txt")"
[ -f "$dir/chess.TGA" ] || fail "50%job: no picture"
[ -s "$dir/bandrun-${ids[0]}-1.out" ] || fail "50%job: no log bandrun-${ids[0]}-1.out"

# --- slurmctld stopped while --wait follows, started again once bandrun says it waits for it.
dir="$scratch/restart"
job "$dir" 2400 1800
(cd "$dir" && exec "$BANDRUN" slurm --wait > "$scratch/restart.out" 2> "$scratch/restart.err") &
follower=$!
wait_until "the restart job submitted" grep -q 'glue: Slurm job' "$scratch/restart.out"
stop_slurm_controller
wait_until "bandrun says slurmctld is away" \
  grep -q 'slurmctld does not answer' "$scratch/restart.err"
kill -0 "$follower" 2> /dev/null || fail "restart: bandrun gave up while slurmctld was away"
start_slurm_controller
status=0
wait "$follower" || status=$?
[ "$status" = 0 ] || fail "restart: status $status: $(cat "$scratch/restart.err")"
grep -q 'slurmctld answers again' "$scratch/restart.err" || fail "restart: its return not told"
[ -f "$dir/chess.TGA" ] || fail "restart: no picture"

# --- --wait stopped by Ctrl-C (SIGINT, as from a prompt: a background job of a script would
# start with it ignored): the jobs go on, and --follow follows them again to their end.
dir="$scratch/stopped"
job "$dir" 2400 1800
interruptible='import os, signal, sys
signal.signal(signal.SIGINT, signal.SIG_DFL)
os.execv(sys.argv[1], sys.argv[1:])'
(cd "$dir" && exec python3 -c "$interruptible" "$BANDRUN" slurm --wait \
  > "$scratch/stopped.out" 2> "$scratch/stopped.err") &
follower=$!
wait_until "the stopped job submitted" grep -q 'glue: Slurm job' "$scratch/stopped.out"
kill -INT "$follower"
status=0
wait "$follower" || status=$?
[ "$status" = 130 ] || fail "stopped: status $status"
parts=$(sed -n 's/^parts=//p' "$dir/.bandrun/slurm-jobs")
glue=$(sed -n 's/^glue=//p' "$dir/.bandrun/slurm-jobs")
goes_on="bandrun: the Slurm jobs $parts (parts) and $glue (glue) go on; follow them again with"
goes_on+=" bandrun slurm --follow, or end them with scancel $parts $glue"
grep -qxF "$goes_on" "$scratch/stopped.err" || fail "stopped: $(cat "$scratch/stopped.err")"
[ "$(field "$glue" JobState)" = PENDING ] || fail "stopped: the glue is $(field "$glue" JobState)"
in_job "$dir" slurm --follow
[ "$status" = 0 ] || fail "follow: status $status: $(cat "$scratch/err.txt")"
grep -q "^bandrun: glue: COMPLETED" "$scratch/out.txt" || fail "follow: $(cat "$scratch/out.txt")"
[ -f "$dir/chess.TGA" ] || fail "follow: no picture"

finish_tests \
  "bandrun slurm: shapes refused, %, -j, names, ids recorded, a controller restart, --follow"
