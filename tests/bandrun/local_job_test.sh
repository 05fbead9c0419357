#!/usr/bin/env bash
# ctest-labels: slow;povray
# Whole jobs on this machine with bandrun local: bandjobs writes the batch files, bandrun
# carries them out with the real POV-Ray 3.7 through bandrender and the real bandcat, and the
# glued picture must equal the renderer's own full picture byte for byte over header and rows.
# A part whose render fails leaves no picture, a message naming it, and a status that is not 0.
set -euo pipefail
: "${BANDRUN:?}" "${BANDJOBS:?}" "${BANDCAT:?}" "${SOURCE_DIR:?}"
source "$(dirname "$0")/../support/test_lib.sh"
[ -x "$(dirname "$BANDRUN")/bandrender" ] ||
  give_up "no bandrender beside $BANDRUN: the render lines need it"

# The renderer's own picture of the whole scene, cut to its header and rows.
reference() {
  local width=$1 height=$2 out=$3
  povray -p -a -v -d +ft "+w$width" "+h$height" "+I$SOURCE_DIR/samples/chess.pov" \
    "+O$scratch/full.tga" > /dev/null 2>&1
  head -c $((18 + 3 * width * height)) "$scratch/full.tga" > "$out"
}

# prepare ROOT WIDTH HEIGHT PARTS NAMING: a job in ROOT/job, written by bandjobs; NAMING is
# "here" (GLUE and SCENE unset) or "drive" (GLUE=c:\job on a mapped drive C, the scene on D).
prepare() {
  local root=$1 width=$2 height=$3 parts=$4 naming=$5
  mkdir -p "$root/job"
  environment=(env -u GLUE -u SCENE)
  if [ "$naming" = drive ]; then
    environment+=(GLUE='c:\job' DOS_DRIVE_C="$root" SCENE='d:\samples' DOS_DRIVE_D="$SOURCE_DIR")
  else
    cp "$SOURCE_DIR/samples/chess.pov" "$root/job/"
  fi
  printf '#!/bin/sh\necho "$@" > processed.txt\n' > "$root/job/process"
  chmod +x "$root/job/process"
  (cd "$root/job" && printf '%s\n%s\n%s\n' "$width" "$height" "$parts" |
    "${environment[@]}" "$BANDJOBS" chess > "$root/screen.txt")
}

# job WIDTH HEIGHT PARTS NAMING [bandrun local options...]
job() {
  local width=$1 height=$2 parts=$3 naming=$4
  shift 4
  local case="$width x $height in $parts parts, glue directory $naming${*:+, $*}"
  local options="$*"
  local root="$scratch/${width}x${height}x$parts$naming${options// /}"
  prepare "$root" "$width" "$height" "$parts" "$naming" || {
    fail "$case: bandjobs failed"
    return
  }
  local status=0
  (cd "$root/job" && "${environment[@]}" timeout 300 "$BANDRUN" local "$@" \
    > "$root/run.txt" 2> "$root/errors.txt") || status=$?
  if [ "$status" != 0 ]; then
    fail "$case: status $status: $(tail -3 "$root/errors.txt")"
    return
  fi
  reference "$width" "$height" "$root/reference.tga"
  cmp -s "$root/job/chess.TGA" "$root/reference.tga" ||
    fail "$case: the glued picture differs from the full render"
  [ "$(grep -c 'runs as bandrender povray' "$root/run.txt")" = 1 ] ||
    fail "$case: not said once that the DOS renderer runs through bandrender"
  # The renderer's display shares the output, so a line may hold more than one message.
  [ "$(grep -o 'bandrun: part [0-9] rendered' "$root/run.txt" | wc -l)" = "$parts" ] ||
    fail "$case: not every part's end told"
  [ -z "$(find "$root/job" -maxdepth 1 -iname 'tga?done.flg')" ] || fail "$case: flags left behind"
  [ "$(cat "$root/job/processed.txt" 2> /dev/null)" = chess ] ||
    fail "$case: the process hook was not called with the picture's name"
}

job 64 48 2 here
job 64 48 3 drive -j 2
job 64 48 9 here
job 40 37 7 here -j 3  # 37 rows do not divide by 7: the last band takes 7 rows

# A part whose render fails: part 2's render line edited to a scene with a parse error.
root="$scratch/failing"
prepare "$root" 64 48 3 here
printf 'sphere { <0, 0, 0> 1 \n' > "$root/job/broken.pov"
sed -i 's/-ichess\.pov/-ibroken.pov/' "$root/job/part2.bat"
status=0
(cd "$root/job" && timeout 300 "$BANDRUN" local > "$root/run.txt" 2> "$root/errors.txt") ||
  status=$?
[ "$status" != 0 ] || fail "failing part: status 0"
grep -q '^bandrun: part 2: the render failed: bandrender povray ended with status [1-9]' \
  "$root/errors.txt" || fail "failing part: no message naming part 2: $(tail -2 "$root/errors.txt")"
grep -q 'part [13]: the render failed' "$root/errors.txt" && fail "failing part: other parts named"
[ -z "$(find "$root/job" -maxdepth 1 -iname 'chess.tga')" ] || fail "failing part: a picture"
[ ! -e "$root/job/processed.txt" ] || fail "failing part: the hook ran"
# Every part left its flag, the failed one too: the glue of a rerun finds them.
[ "$(find "$root/job" -maxdepth 1 -iname 'tga?done.flg' | wc -l)" = 3 ] ||
  fail "failing part: not every flag written"
grep -q '^FAILED bandrender povray ended with status [1-9]' "$root/job/TGA2DONE.FLG" ||
  fail "failing part: its flag does not say FAILED: $(cat "$root/job/TGA2DONE.FLG")"
# The glue ends at once on the FAILED flag, naming the part and the cause.
status=0
(cd "$root/job" && timeout 60 "$BANDRUN" glue > "$root/glue.txt" 2> "$root/glue-errors.txt") ||
  status=$?
[ "$status" = 1 ] || fail "failing part: the glue ended $status, not 1"
grep -q '^bandrun: part 2 failed, its flag tga2done.flg says: bandrender povray ended with status [1-9]' \
  "$root/glue-errors.txt" || fail "failing part: the glue did not name part 2: $(cat "$root/glue-errors.txt")"

finish_tests "bandrun local: every job glued to the renderer's own picture; the failing part named"
