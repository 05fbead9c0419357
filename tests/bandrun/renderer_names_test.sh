#!/usr/bin/env bash
# ctest-labels: slow;povray
# The renderer of a render line is a DOS name like every other name of the job: POV-Ray named
# with a DOS directory is the DOS renderer (run through bandrender, said once), and a bandrender
# named with a relative DOS directory is the one there. A 2-part job with one of each, rendered
# by bandrun local with POV-Ray, glues to POV-Ray's own full render.
set -euo pipefail
: "${BANDRUN:?}" "${BANDJOBS:?}" "${SOURCE_DIR:?}"
source "$(dirname "$0")/../support/test_lib.sh"
bandrender="$(dirname "$BANDRUN")/bandrender"
[ -x "$bandrender" ] || give_up "no bandrender beside $BANDRUN: the render lines need it"

switches=(povray -p -a -v -d)
dir="$scratch/job"
mkdir -p "$dir" "$scratch/bin" && cp "$SOURCE_DIR/samples/chess.pov" "$dir/"
cp "$bandrender" "$scratch/bin/bandrender"
(cd "$dir" && printf '64\n48\n2\n' |
  env -u GLUE -u SCENE "$BANDJOBS" chess "${switches[@]}" > /dev/null)
sed -i 's|^povray |c:\\povray\\povray |' "$dir/part1.bat"
sed -i 's|^povray |..\\bin\\bandrender povray |' "$dir/part2.bat"
grep -q '^c:\\povray\\povray -p' "$dir/part1.bat" && grep -q '^\.\.\\bin\\bandrender povray -p' \
  "$dir/part2.bat" || give_up "the render lines were not edited: $(cat "$dir/part1.bat")"

status=0
(cd "$dir" && env DOS_DRIVE_C="$scratch" timeout 120 "$BANDRUN" local \
  > "$scratch/out.txt" 2> "$scratch/err.txt") || status=$?
[ "$status" = 0 ] || fail "status $status: $(cat "$scratch/err.txt")"
told='bandrun: the render line names the DOS renderer c:\povray\povray; it runs as bandrender povray'
[ "$(grep -cxF "$told" "$scratch/out.txt")" = 1 ] || fail "not told once: $(cat "$scratch/out.txt")"
povray "${switches[@]:1}" +ft +w64 +h48 "+I$dir/chess.pov" "+O$scratch/full.tga" > /dev/null 2>&1
head -c $((18 + 3 * 64 * 48)) "$scratch/full.tga" > "$scratch/reference.tga"
cmp -s "$dir/chess.TGA" "$scratch/reference.tga" || fail "the picture differs from the full render"

finish_tests "bandrun maps the renderer's DOS name like every other name"
