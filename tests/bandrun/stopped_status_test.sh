#!/usr/bin/env bash
# ctest-labels: slow;povray
# bandrun part stopped by a signal while real POV-Ray renders its band through bandrender: a
# termination request (what Slurm's scancel sends), Ctrl-C's SIGINT to the whole process group
# as a terminal sends it, and a hang-up. bandrun status then calls the part stopped, with the
# time of the stop, and so does --json; the status is 1 (not yet), no flag or band is left, and
# local --resume renders the part again.
set -euo pipefail
: "${BANDRUN:?}" "${BANDJOBS:?}" "${SOURCE_DIR:?}"
source "$(dirname "$0")/../support/test_lib.sh"
[ -x "$(dirname "$BANDRUN")/bandrender" ] ||
  give_up "no bandrender beside $BANDRUN: the render lines need it"
computer=$(hostname)

rendering_started() { grep -q '^done=[1-9]' "$1/.bandrun/part1.progress" 2> /dev/null; }
now_ms() { date +%s%3N; }

# stop SIGNAL TARGET: part 1 of a one-part job (one POV-Ray thread: some 5 s) gets SIGNAL, sent
# to bandrun alone (process) or to its process group (group), once POV-Ray has rendered pixels.
stop() {
  local signal=$1 target=$2 job="$scratch/$1" pid status=0 sent
  mkdir -p "$job" && cp "$SOURCE_DIR/samples/chess.pov" "$job/"
  (cd "$job" && printf '2000\n2000\n1\n' |
    env -u GLUE -u SCENE "$BANDJOBS" chess povray +a0.3 +wt1 > /dev/null)
  (cd "$job" && exec setsid "$BANDRUN" part 1 > "$job/run.txt" 2>&1) &
  pid=$!
  wait_until "$signal: part 1 rendering" rendering_started "$job" || return 0
  sent=$(now_ms)
  if [ "$target" = group ]; then kill -s "$signal" -- "-$pid"; else kill -s "$signal" "$pid"; fi
  wait "$pid" 2> /dev/null || status=$?
  [ "$status" = $((128 + $(kill -l "$signal"))) ] || fail "$signal: bandrun ended with $status"
  [ -z "$(find "$job" -maxdepth 1 -iname 'tga1done.flg' -o -maxdepth 1 -iname 'part1.tga')" ] ||
    fail "$signal: a flag or band was left"

  status=0
  (cd "$job" && "$BANDRUN" status > "$job/status.txt" 2>&1) || status=$?
  [ "$status" = 1 ] || fail "$signal: status ended $status, not 1"
  grep -Eq "^part 1   stopped       on $computer, process $pid, [0-9]+ %, [0-9-]+ [0-9:]+ UTC\$" \
    "$job/status.txt" || fail "$signal: not stopped: $(cat "$job/status.txt")"
  (cd "$job" && "$BANDRUN" status --json > "$job/status.json" 2>&1) || true
  python3 - "$job/status.json" "$sent" "$(now_ms)" << 'PY' ||
import json, sys
status = json.load(open(sys.argv[1]))
part = status["parts"][0]
assert part["state"] == "stopped", part
assert int(sys.argv[2]) <= part["end"] <= int(sys.argv[3]), part  # when it was stopped
assert 0 < part["percent"] < 100, part
assert status["glue"]["waiting_for"] == [1] and status["exit"] == 1, status
PY
    fail "$signal: the JSON document: $(cat "$job/status.json")"
}

stop TERM process
stop INT group
stop HUP process

# Stopped is not done: a resumed run renders it again, then the glue makes the picture.
(cd "$scratch/TERM" && "$BANDRUN" local --resume > "$scratch/resume.txt" 2>&1) ||
  fail "the resumed run failed: $(cat "$scratch/resume.txt")"
grep -q 'part 1 rendered' "$scratch/resume.txt" || fail "part 1 not rendered again"
(cd "$scratch/TERM" && "$BANDRUN" status > "$scratch/status.txt" 2>&1) ||
  fail "not complete after the resume: $(cat "$scratch/status.txt")"
grep -Eq '^part 1   rendered ' "$scratch/status.txt" || fail "not rendered: $(cat "$scratch/status.txt")"

finish_tests "a stopped part: stopped in status and JSON, rendered again by --resume"
