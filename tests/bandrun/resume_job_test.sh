#!/usr/bin/env bash
# ctest-labels: slow;povray
# Resume and retry with real POV-Ray through bandrender, on a 4-part job: `local --resume`
# renders only the parts that are not done and gives the same picture; a part whose first try
# fails (a stand-in renderer) is tried again with --retries; a stop is not retried.
set -euo pipefail
: "${BANDRUN:?}" "${BANDJOBS:?}" "${SOURCE_DIR:?}"
source "$(dirname "$0")/../support/test_lib.sh"
bandrender="$(dirname "$BANDRUN")/bandrender"
[ -x "$bandrender" ] || give_up "no bandrender beside $BANDRUN: the render lines need it"
export BANDRUN_RETRY_PAUSE_MS=20 STAND_IN_BANDRENDER="$bandrender"
cp "$SOURCE_DIR/tests/support/stand_in_bandrender.sh" "$scratch/bandrender"

job="$scratch/job"
mkdir "$job" && cp "$SOURCE_DIR/samples/chess.pov" "$job/"
(cd "$job" && printf '64\n48\n4\n' | env -u GLUE -u SCENE "$BANDJOBS" chess > /dev/null)
povray -p -a -v -d +ft +w64 +h48 "+I$job/chess.pov" "+O$scratch/full.tga" > /dev/null 2>&1
head -c $((18 + 3 * 64 * 48)) "$scratch/full.tga" > "$scratch/reference.tga"

# local NAME OPTIONS...: bandrun local here; leaves status and NAME.txt (both streams).
local_run() {
  local name=$1
  shift
  status=0
  (cd "$job" && exec timeout 120 "$BANDRUN" local "$@" < /dev/null > "$scratch/$name.txt" 2>&1) ||
    status=$?
}
# The parts that NAME.txt tells rendered, or kept, in part order.
rendered() { grep -ao 'bandrun: part [0-9] rendered' "$scratch/$1.txt" | cut -c15 | sort | tr -d '\n'; }
kept() {
  grep -ao 'bandrun: part [0-9]: done [0-9][0-9]:[0-9][0-9], kept' "$scratch/$1.txt" | cut -c15 |
    sort | tr -d '\n'
}
check() {  # NAME STATUS RENDERED KEPT
  [ "$status" = "$2" ] || fail "$1: status $status, not $2: $(tail -2 "$scratch/$1.txt")"
  [ "$(rendered "$1")" = "$3" ] || fail "$1: parts rendered: [$(rendered "$1")], not [$3]"
  [ "$(kept "$1")" = "$4" ] || fail "$1: parts kept: [$(kept "$1")], not [$4]"
  if [ "$2" = 0 ]; then
    cmp -s "$job/chess.TGA" "$scratch/reference.tga" || fail "$1: the picture differs"
  fi
}

local_run full
check full 0 1234 ""
local_run all-done --resume
check all-done 0 "" 1234
rm "$job/part3.tga"
local_run one-deleted --resume
check one-deleted 0 3 124
touch "$job/chess.pov"
local_run scene-touched --resume
check scene-touched 0 1234 ""
# An edit that keeps the scene's time is seen by the fingerprint of its content.
cp -p "$job/chess.pov" "$scratch/chess.pov"
echo '// edited' >> "$job/chess.pov"
touch -r "$scratch/chess.pov" "$job/chess.pov"
local_run scene-edited --resume
[ "$(rendered scene-edited)" = 1234 ] || fail "scene-edited: rendered [$(rendered scene-edited)]"
cp -p "$scratch/chess.pov" "$job/chess.pov" && touch "$job/chess.pov"
local_run restored
check restored 0 1234 ""

# --- A stop after two parts: parts 3 and 4 held until bandrun is stopped; resume renders them.
cp "$job/part3.bat" "$job/part4.bat" "$scratch/"
sed -i "s|^POVRAY |$scratch/bandrender povray |" "$job/part3.bat" "$job/part4.bat"
(cd "$job" && STAND_IN_RELEASE="$scratch/never" exec "$BANDRUN" local < /dev/null \
  > "$scratch/stopped.txt" 2>&1) &
bandrun=$!
two_parts_rendered() { [ "$(rendered stopped 2> /dev/null)" = 12 ]; }
wait_until "two parts rendered before the stop" two_parts_rendered
kill -TERM "$bandrun"
status=0
wait "$bandrun" || status=$?
[ "$status" = 143 ] || fail "stopped: status $status, not 143"
grep -aq '^bandrun: stopped: bandrun local --resume finishes the job, keeping the parts that are done' \
  "$scratch/stopped.txt" || fail "stopped: not told that local --resume finishes the job"
cp "$scratch/part3.bat" "$scratch/part4.bat" "$job/"
local_run after-stop --resume
check after-stop 0 34 12

# --- Retries: part 2's first try fails. Two retries give the picture; none fail naming part 2;
# a stop during a try is not retried.
sed -i "s|^POVRAY |$scratch/bandrender povray |" "$job/part2.bat"
export STAND_IN_FAIL_FIRST=1 STAND_IN_STARTS="$scratch/starts"
local_run retried --retries 2
check retried 0 1234 ""
grep -q '^bandrun: part 2: try 1 of 3 failed: .*bandrender ended with status 1; trying again in 20 ms' \
  "$scratch/retried.txt" || fail "retried: the failed try not told"
[ "$(wc -l < "$scratch/starts")" = 2 ] || fail "retried: part 2 started $(wc -l < "$scratch/starts") times"
rm "$scratch/starts"
local_run no-retries --retries 0
check no-retries 1 134 ""
grep -q '^bandrun: part 2: the render failed: .*bandrender ended with status 1' \
  "$scratch/no-retries.txt" || fail "no-retries: part 2 not named"
rm "$scratch/starts"
unset STAND_IN_FAIL_FIRST
(cd "$job" && STAND_IN_RELEASE="$scratch/never" exec "$BANDRUN" local --retries 3 < /dev/null \
  > "$scratch/stop-retry.txt" 2>&1) &
bandrun=$!
wait_until "part 2's first try" test -s "$scratch/starts"
kill -TERM "$bandrun"
wait "$bandrun" || true
[ "$(wc -l < "$scratch/starts")" = 1 ] || fail "a stop was retried"

finish_tests "bandrun local --resume renders only what is missing; --retries tries a failed part again"
