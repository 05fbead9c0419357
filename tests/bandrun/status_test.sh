#!/usr/bin/env bash
# ctest-labels: slow;povray
# bandrun status in each state a part can be in, with real POV-Ray through bandrender: not
# started, rendering (a stand-in holds the render), lost (that run killed with SIGKILL, its
# lock and record left), failed (a scene that does not parse), stale (the scene touched after
# a render), rendered; then the glue and the picture, the exit status (1, 3, 0, 2) and the
# same as JSON, parsed by Python. Then bandrun preview of the job with one part missing.
set -euo pipefail
: "${BANDRUN:?}" "${BANDJOBS:?}" "${SOURCE_DIR:?}"
source "$(dirname "$0")/../support/test_lib.sh"
bandrender="$(dirname "$BANDRUN")/bandrender"
[ -x "$bandrender" ] || give_up "no bandrender beside $BANDRUN: the render lines need it"
computer=$(hostname)

# status_is EXIT LINE...: bandrun status ends with EXIT and prints these lines (patterns).
status_is() {
  local expected=$1 got=0 line
  shift
  (cd "$job" && "$BANDRUN" status > "$scratch/status.txt" 2>&1) || got=$?
  [ "$got" = "$expected" ] || fail "status ended $got, not $expected: $(cat "$scratch/status.txt")"
  for line in "$@"; do
    grep -Eq "^$line\$" "$scratch/status.txt" ||
      fail "status has no line [$line]: $(cat "$scratch/status.txt")"
  done
}

job="$scratch/job"
mkdir -p "$job" && cp "$SOURCE_DIR/samples/chess.pov" "$job/"
(cd "$job" && printf '160\n120\n4\n' | env -u GLUE -u SCENE "$BANDJOBS" chess > /dev/null)
status_is 1 'part 1   not started' 'part 4   not started' 'glue     waiting for parts 1, 2, 3, 4' \
  'picture  chess.TGA not yet'

# Part 1 held by a stand-in before its render: rendering, here, by that bandrun's process.
mkdir "$scratch/held"
cp "$SOURCE_DIR/tests/support/stand_in_bandrender.sh" "$scratch/held/bandrender"
sed -i "s|^POVRAY |$scratch/held/bandrender povray |" "$job/part1.bat"
export STAND_IN_RELEASE="$job/release" STAND_IN_BANDRENDER="$bandrender"
(cd "$job" && exec "$BANDRUN" part 1 --no-glue > /dev/null 2>&1) &
held=$!
wait_until "part 1's lock taken" test -e "$job/.bandrun/part1.lock"
status_is 1 "part 1   rendering     on $computer, process $held, since [0-9: -]+ UTC"

# That run killed with SIGKILL: its lock and record stay, its process is gone: lost.
wait_until "the stand-in started" pgrep -P "$held" > /dev/null
stand_in=$(pgrep -P "$held")
kill -KILL "$held"
wait "$held" 2> /dev/null || true
wait_until "the stand-in gone with it" test ! -e "/proc/$stand_in"
status_is 1 "part 1   lost          on $computer, process $held, its run is gone"

# Part 2 fails (its scene does not parse); part 3 renders; part 4 renders, then its scene is
# edited: stale.
printf 'sphere { <0, 0, 0> 1 \n' > "$job/broken.pov"
sed -i 's/-ichess\.pov/-ibroken.pov/' "$job/part2.bat"
(cd "$job" && "$BANDRUN" part 2 --no-glue > /dev/null 2>&1) && fail "the broken part rendered"
(cd "$job" && "$BANDRUN" part 3 --no-glue > /dev/null 2>&1) || fail "part 3 failed"
cp "$job/chess.pov" "$job/scene4.pov"
sed -i 's/-ichess\.pov/-iscene4.pov/' "$job/part4.bat"
(cd "$job" && "$BANDRUN" part 4 --no-glue > /dev/null 2>&1) || fail "part 4 failed"
# Edited after its render: a second after its flag, since file times tick coarsely.
touch -d "@$(($(stat -c %Y "$job/TGA4DONE.FLG") + 1))" "$job/scene4.pov"
status_is 3 \
  'part 2   failed        bandrender povray ended with status 1; its log: part2.log' \
  'part 3   rendered      [0-9-]+ [0-9:]+ UTC, in [0-9]+:[0-9]{2}' \
  "part 4   stale         an earlier run's, its flag is older than scene4.pov" \
  'glue     failed: part 2 failed'

# The same as JSON, for scripts.
(cd "$job" && "$BANDRUN" status --json > "$scratch/status.json" 2>&1) || true
python3 - "$scratch/status.json" "$computer" <<'PY' || fail "the JSON document: $(cat "$scratch/status.json")"
import json, sys
status = json.load(open(sys.argv[1]))
states = [part["state"] for part in status["parts"]]
assert states == ["lost", "failed", "rendered", "stale"], states
assert status["parts"][0]["computer"] == sys.argv[2], status["parts"][0]
assert status["parts"][1]["log"] == "part2.log"
assert status["parts"][2]["end"] >= status["parts"][2]["start"] > 0
assert status["glue"] == {"state": "failed", "waiting_for": [1, 2, 4], "failed_parts": [2],
                          "slurm": None}, status["glue"]
assert status["picture"]["exists"] is False and status["exit"] == 3
PY

# The preview of parts 3 alone and the rest black, bandcat's status 2; the flags and the
# job's picture untouched.
status=0
(cd "$job" && "$BANDRUN" preview > "$scratch/preview.txt" 2>&1) || status=$?
[ "$status" = 2 ] || fail "preview ended $status, not 2: $(cat "$scratch/preview.txt")"
grep -q '^bandrun: the preview chess-preview.TGA holds part 3 of 4; the rows of the others are black$' \
  "$scratch/preview.txt" || fail "the preview does not say which parts it holds: $(cat "$scratch/preview.txt")"
python3 - "$job/chess-preview.TGA" "$job/part3.tga" <<'PY' || fail "the preview's rows"
import sys
preview, band = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
width, height = preview[12] | preview[13] << 8, preview[14] | preview[15] << 8
start, rows = band[10] | band[11] << 8, (len(band) - 18) // (3 * width)
assert (width, height) == (160, 120) and len(preview) == 18 + 3 * width * height
row = lambda y: preview[18 + 3 * width * y:18 + 3 * width * (y + 1)]
assert preview[18 + 3 * width * start:18 + 3 * width * (start + rows)] == band[18:], "part 3's rows"
assert all(not any(row(y)) for y in range(height) if not start <= y < start + rows), "not black"
PY
[ "$(find "$job" -maxdepth 1 -iname 'tga?done.flg' | wc -l)" = 3 ] || fail "preview: the flags touched"
[ ! -e "$job/chess.TGA" ] || fail "preview: the job's picture made"

# Every part rendered again and glued: complete and current, status 0.
sed -i "s|^$scratch/held/bandrender |POVRAY |" "$job/part1.bat"
sed -i 's/-ibroken\.pov/-ichess.pov/' "$job/part2.bat"
touch -d '-1 minute' "$job/scene4.pov"  # no longer ahead of the renders to come
(cd "$job" && "$BANDRUN" local > /dev/null 2>&1) || fail "the whole job failed"
status_is 0 'part 1   rendered      [0-9-]+ [0-9:]+ UTC, in [0-9]+:[0-9]{2}' 'glue     done' \
  'picture  chess.TGA complete and current, [0-9-]+ [0-9:]+ UTC'
status=0
(cd "$job" && "$BANDRUN" status --wat > /dev/null 2>&1) || status=$?
[ "$status" = 2 ] || fail "a bad argument ended $status, not 2"

finish_tests "bandrun status in every state, as lines and as JSON; preview with parts missing"
