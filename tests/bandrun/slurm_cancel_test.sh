#!/usr/bin/env bash
# ctest-labels: slow;slurm;povray
# A part cancelled with scancel on the private Slurm of the tests while real POV-Ray renders it:
# Slurm's termination request ends its render, and bandrun status calls the part stopped, with
# its task CANCELLED, in lines and in JSON; no flag is written and the glue job does not run.
set -euo pipefail
: "${BANDRUN:?}" "${BANDJOBS:?}" "${SOURCE_DIR:?}"
source "$SOURCE_DIR/tests/support/slurm_cluster.sh"
source "$(dirname "$0")/../support/test_lib.sh"
start_test_slurm_for_jobs

dir="$scratch/job"
mkdir -p "$dir" && cp "$SOURCE_DIR/samples/chess.pov" "$dir/"
# One part, one POV-Ray thread: some 5 s of rendering.
(cd "$dir" && printf '2000\n2000\n1\n' |
  env -u GLUE -u SCENE "$BANDJOBS" chess povray +a0.3 +wt1 > /dev/null)
(cd "$dir" && "$BANDRUN" slurm --parsable > "$scratch/ids.txt" 2> "$scratch/err.txt") ||
  give_up "not submitted: $(cat "$scratch/err.txt")"
mapfile -t ids < "$scratch/ids.txt"
parts=${ids[0]}

rendering_started() { grep -q '^done=[1-9]' "$dir/.bandrun/part1.progress" 2> /dev/null; }
wait_until "part 1 rendering" rendering_started || finish_tests
sent=$(date +%s%3N)
scancel "$parts"

status_says_stopped() {
  (cd "$dir" && "$BANDRUN" status > "$scratch/status.txt" 2>&1) || true
  grep -Eq "^part 1   stopped       on $(hostname), process [0-9]+, [0-9]+ %, [0-9-]+ [0-9:]+ UTC, Slurm job ${parts} task 1 CANCELLED\$" \
    "$scratch/status.txt"
}
wait_until "status: part 1 stopped and cancelled" status_says_stopped ||
  fail "the status: $(cat "$scratch/status.txt")"
(cd "$dir" && "$BANDRUN" status --json > "$scratch/status.json" 2>&1) || true
python3 - "$scratch/status.json" "$sent" << 'PY' || fail "the JSON document: $(cat "$scratch/status.json")"
import json, sys
status = json.load(open(sys.argv[1]))
part = status["parts"][0]
assert part["state"] == "stopped" and part["slurm"]["state"] == "CANCELLED", part
assert part["end"] >= int(sys.argv[2]), part
assert status["exit"] == 1, status
PY
[ -z "$(find "$dir" -maxdepth 1 -iname 'tga1done.flg' -o -maxdepth 1 -iname 'chess.tga')" ] ||
  fail "a flag or a picture"

finish_tests "a part cancelled in Slurm: stopped, its task CANCELLED"
