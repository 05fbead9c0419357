#!/usr/bin/env bash
# ctest-labels: slow;povray
# bandrun balance on real jobs with the real POV-Ray 3.7: the balanced job's picture equals the
# equal-rows job's byte for byte (the chess scene, with and without antialiasing, 3 and 9
# parts); the batch files differ only in their -s and -e numbers, the bands tile the picture
# and meet on the renderer's blocks; a part of weight 2 gets about twice
# the estimated cost; wrong weights are refused; balance ended mid-run leaves the batch files
# as they were and no estimate's file behind; balance while bandrun renders a part is refused.
set -euo pipefail
: "${BANDRUN:?}" "${BANDJOBS:?}" "${SOURCE_DIR:?}"
source "$(dirname "$0")/../support/test_lib.sh"
[ -x "$(dirname "$BANDRUN")/bandrender" ] ||
  give_up "no bandrender beside $BANDRUN: the render lines need it"

block=32

# prepare DIR WIDTH HEIGHT PARTS SWITCHES...: a job of bandjobs in DIR, the scene beside it.
prepare() {
  local dir=$1 width=$2 height=$3 parts=$4
  shift 4
  mkdir -p "$dir" && cp "$SOURCE_DIR/samples/chess.pov" "$dir/"
  (cd "$dir" && printf '%s\n%s\n%s\n' "$width" "$height" "$parts" |
    env -u GLUE -u SCENE "$BANDJOBS" chess "$@" > /dev/null)
}

# rows FILE: the -s and -e numbers of a part batch file's render line.
rows() { sed -n 's/.* -s\([0-9]*\) -e\([0-9]*\)\r$/\1 \2/p' "$1"; }

# check_plan CASE DIR EQUAL PARTS HEIGHT BLOCK: the batch files of DIR against those of EQUAL.
check_plan() {
  local case=$1 dir=$2 equal=$3 parts=$4 height=$5 step=$6 n next=0 first end
  cmp -s "$dir/glue.bat" "$equal/glue.bat" || fail "$case: glue.bat changed"
  for n in $(seq 1 "$parts"); do
    # Every byte but the numbers as bandjobs wrote it, CR LF line ends included.
    cmp -s <(sed 's/ -s[0-9]* -e[0-9]*\r$/ -s -e\r/' "$dir/part$n.bat") \
      <(sed 's/ -s[0-9]* -e[0-9]*\r$/ -s -e\r/' "$equal/part$n.bat") ||
      fail "$case: part$n.bat differs in more than its -s and -e numbers"
    read -r first end < <(rows "$dir/part$n.bat")
    [ "$first" = "$next" ] || fail "$case: part $n starts at $first, not at $next"
    ((end >= first)) || fail "$case: part $n ends before it starts"
    ((end == height || end % step == 0)) || fail "$case: part $n ends at $end, off the blocks"
    next=$end
  done
  [ "$next" = "$height" ] || fail "$case: the last part ends at $next, not at $height"
}

# job CASE WIDTH HEIGHT PARTS SWITCHES...
job() {
  local case=$1 width=$2 height=$3 parts=$4
  shift 4
  local equal="$scratch/$case/equal" balanced="$scratch/$case/balanced"
  prepare "$equal" "$width" "$height" "$parts" "$@"
  cp -r "$equal" "$balanced"
  (cd "$balanced" && "$BANDRUN" balance > "$scratch/$case/balance.txt" 2>&1) ||
    { fail "$case: balance failed: $(tail -3 "$scratch/$case/balance.txt")"; return; }
  grep -q '^bandrun: the estimate took [0-9.]* s: ' "$scratch/$case/balance.txt" ||
    fail "$case: the estimate's time not told"
  [ "$(grep -c '^part [0-9]*: rows ' "$scratch/$case/balance.txt")" = "$parts" ] ||
    fail "$case: not every part's rows told"
  check_plan "$case" "$balanced" "$equal" "$parts" "$height" "$block"
  [ -z "$(find "$balanced" -name 'bandrun-estimate*')" ] || fail "$case: the estimate's bands left"
  for dir in "$equal" "$balanced"; do
    (cd "$dir" && SDL_VIDEODRIVER=dummy timeout 300 "$BANDRUN" local > run.txt 2>&1) ||
      { fail "$case: $(basename "$dir") job failed: $(tail -3 "$dir/run.txt")"; return; }
  done
  cmp -s "$equal/chess.TGA" "$balanced/chess.TGA" ||
    fail "$case: the balanced picture differs from the equal-rows one"
}

job plain-3 160 400 3 povray -p -v -d
job plain-9 160 400 9 povray -p -v -d
job antialiased-3 160 400 3 povray -p -v -d +a0.3
job antialiased-9 160 120 9 povray -p -v -d +a0.3  # 4 blocks for 9 parts: 5 empty bands

# The uneven sample's area light shades a few pixels 1 apart when the renderer's blocks move:
# bands on the blocks give the whole render's very pixels.
dir="$scratch/uneven"
prepare "$dir" 640 360 5 povray -p -v -d
cp "$SOURCE_DIR/samples/uneven.pov" "$dir/chess.pov"
(cd "$dir" && "$BANDRUN" balance > balance.txt 2>&1 &&
  SDL_VIDEODRIVER=dummy timeout 300 "$BANDRUN" local > run.txt 2>&1) ||
  fail "uneven: the balanced job failed: $(tail -3 "$dir/run.txt" "$dir/balance.txt")"
povray -p -v -d +w640 +h360 "+I$dir/chess.pov" +ft "+O$scratch/uneven-full.tga" > /dev/null 2>&1
cmp -s "$dir/chess.TGA" <(head -c $((18 + 3 * 640 * 360)) "$scratch/uneven-full.tga") ||
  fail "uneven: the balanced picture differs from the whole render"

# A part of weight 2 gets about twice the estimated cost of a part of weight 1 (the bands' edges
# on 60 blocks, so about).
prepare "$scratch/weights" 640 1920 3 povray -p -v -d
(cd "$scratch/weights" && "$BANDRUN" balance --weights 2,1,1 > out.txt 2>&1) ||
  fail "weights: balance failed: $(tail -3 "$scratch/weights/out.txt")"
mapfile -t shares < <(sed -n 's/^part [0-9]*: .*, weight [0-9.]*, \([0-9.]*\) % of.*/\1/p' \
  "$scratch/weights/out.txt")
python3 -c "import sys; a, b, c = map(float, sys.argv[1:]); sys.exit(not 1.6 < 2 * a / (b + c) < 2.4)" \
  "${shares[@]}" || fail "weights 2,1,1: estimated shares ${shares[*]}"
grep -q ', weight 2, ' "$scratch/weights/out.txt" || fail "weights: part 1's weight not told"

# Weights that are not one for each part, or not numbers above 0: refused, nothing changed.
cp "$scratch/weights"/part*.bat "$scratch/"
for weights in 2,1 2,1,1,1 2,0,1 2,x,1; do
  status=0
  (cd "$scratch/weights" && "$BANDRUN" balance --weights "$weights" > out.txt 2>&1) || status=$?
  [ "$status" = 2 ] || fail "weights $weights: status $status, not 2"
  for n in 1 2 3; do
    cmp -s "$scratch/weights/part$n.bat" "$scratch/part$n.bat" || fail "weights $weights: part$n.bat changed"
  done
done

# Ended while the estimate renders: the batch files as they were, no estimate's file, no
# renderer left running.
prepare "$scratch/ended" 1280 960 9 povray -p -v -d +a0.3
mkdir "$scratch/before" && cp "$scratch/ended"/*.bat "$scratch/before/"
(cd "$scratch/ended" && exec "$BANDRUN" balance > out.txt 2>&1) &
balance=$!
deadline=$((SECONDS + 60))
# The estimate's renders have started once bandrender's renderer runs in the directory.
until pgrep -P "$(pgrep -d, -P "$balance" bandrender 2> /dev/null || echo 0)" povray > /dev/null 2>&1 ||
  ((SECONDS > deadline)); do
  kill -0 "$balance" 2> /dev/null || break
  sleep 0.05
done
kill -0 "$balance" 2> /dev/null || fail "ended: balance ended before it could be stopped"
kill -TERM "$balance" 2> /dev/null || true
status=0
wait "$balance" || status=$?
[ "$status" = $((128 + 15)) ] || fail "ended: status $status, not that of SIGTERM"
for file in "$scratch/before"/*.bat; do
  cmp -s "$file" "$scratch/ended/$(basename "$file")" || fail "ended: $(basename "$file") changed"
done
[ -z "$(find "$scratch/ended" -name 'bandrun-estimate*')" ] || fail "ended: the estimate's files left"
! pgrep -f 'bandrun-estimate' > /dev/null || fail "ended: a render of the estimate still runs"

# Refused while bandrun renders a part: the part's lock is there until its render ends.
prepare "$scratch/busy" 1600 1200 3 povray -p -v -d +wt1 +a0.3
cp "$SOURCE_DIR/samples/uneven.pov" "$scratch/busy/chess.pov"  # a scene slow enough to see
mkdir "$scratch/busy-before" && cp "$scratch/busy"/*.bat "$scratch/busy-before/"
(cd "$scratch/busy" && exec "$BANDRUN" part 2 --no-glue > part.txt 2>&1) &
part=$!
at_exit "kill $part 2> /dev/null; wait $part"
deadline=$((SECONDS + 60))
until [ -e "$scratch/busy/.bandrun/part2.lock" ] || ((SECONDS > deadline)); do sleep 0.05; done
status=0
(cd "$scratch/busy" && "$BANDRUN" balance > out.txt 2>&1) || status=$?
kill -0 "$part" 2> /dev/null || fail "busy: the part's render ended before balance looked"
[ "$status" = 1 ] || fail "busy: status $status, not 1"
grep -q '^bandrun: part 2 is being rendered (computer .*; its lock: .bandrun/part2.lock): its rows cannot move under it; no batch file changed$' \
  "$scratch/busy/out.txt" || fail "busy: no refusal naming part 2: $(cat "$scratch/busy/out.txt")"
for file in "$scratch/busy-before"/*.bat; do
  cmp -s "$file" "$scratch/busy/$(basename "$file")" || fail "busy: $(basename "$file") changed"
done

finish_tests "bandrun balance: pictures unchanged, only the rows moved, weights followed, an ended run leaves the job as it was"
