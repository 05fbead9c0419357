#!/usr/bin/env bash
# ctest-labels: slow;povray
# The picture through a pipe, with the real POV-Ray 3.7: at no moment does the job's directory
# hold more than the band image (files held open counted too); a user's +O stays overridden;
# the preview without a display
# is switched off and said to be, with a display the user's +d is passed; a renderer that
# writes 1 MB on its standard error while its picture is still coming does not stop.
set -euo pipefail

: "${BANDRENDER:?}" "${SOURCE_DIR:?}"
source "$(dirname "$0")/../support/test_lib.sh"
support="$SOURCE_DIR/tests/support"
cd "$scratch"
mkdir job
cp "$SOURCE_DIR/samples/chess.pov" .
full_band() {  # picture first end band: the band's rows of a whole picture, after a header
  tail -c +$((18 + $2 * 2400 * 3 + 1)) "$1" | head -c $((($3 - $2) * 2400 * 3))
}
povray -d +ft +w2400 +h2400 +Ichess.pov +Ofull.tga >/dev/null 2>&1

# Rows 600 to 1200 of 2400 x 2400: a band of 4.3 MB, a whole picture of 17 MB.
band_bytes=$((18 + 600 * 2400 * 3))
status=0
env -u DISPLAY -u WAYLAND_DISPLAY python3 "$support/peak_bytes.py" peak "$PWD/job" \
  "$BANDRENDER" povray -v -w2400 -h2400 "-i$PWD/chess.pov" -ojob/part2.tga -s600 -e1200 \
  2>band.err || status=$?
[ "$status" -eq 0 ] || give_up "the band: status $status: $(tail -2 band.err)"
peak="$(cat peak)"
[ "$peak" -le $((band_bytes + 1024 * 1024)) ] ||
  fail "the job's directory held $peak bytes for a band of $band_bytes"
[ "$(stat -c %s job/part2.tga)" -eq "$band_bytes" ] || fail "the band is not $band_bytes bytes"
cmp -s <(tail -c +19 job/part2.tga) <(full_band full.tga 600 1200) ||
  fail "the band differs from the full render's rows"
[ "$(ls -A job)" = part2.tga ] || fail "left in the job's directory: $(ls -A job)"

# The user's +d without a display: off, said once, and the band is the same.
off='bandrender: no display (DISPLAY and WAYLAND_DISPLAY are unset): the preview is off'
env -u DISPLAY -u WAYLAND_DISPLAY "$BANDRENDER" povray -v +d -w2400 -h2400 -ichess.pov \
  -opreview.tga -s600 -e1200 2>preview.err || fail "+d without a display: status $?"
[ "$(grep -c -x -F -- "$off" preview.err)" -eq 1 ] || fail "+d without a display: not said once"
cmp -s preview.tga job/part2.tga || fail "+d without a display: the band differs"

# The user's own output file stays overridden: the picture still comes through the pipe.
"$BANDRENDER" povray -v +Ouser.tga Output_File_Name=user2.tga -w2400 -h2400 -ichess.pov \
  -oown.tga -s600 -e1200 2>own.err || fail "the user's +O: status $?"
[ ! -e user.tga ] && [ ! -e user2.tga ] || fail "the user's +O: the renderer wrote the user's file"
cmp -s own.tga job/part2.tga || fail "the user's +O: the band differs"

# With a display the user's +d is the last word on the preview. The stand-in renderer keeps
# the arguments it was given; there is no display here to draw on.
DISPLAY=:bandfarm-stand-in ARGUMENTS_FILE=$PWD/arguments ERROR_BYTES=0 \
  "$BANDRENDER" "$support/chatty_renderer.py" -v +d -w30 -h20 -ix.pov -odisplay.tga -s5 -e15 \
  2>display.err || fail "with a display: status $?"
[ "$(grep -i -x -e '[+-]d' arguments | tail -1)" = +d ] ||
  fail "with a display: the preview was switched off: $(tr '\n' ' ' <arguments)"
if grep -q -F -- "$off" display.err; then fail "with a display: said to be off"; fi

# 1 MB of messages while the picture is half written: the two pipes are read together.
status=0
timeout 60 "$BANDRENDER" "$support/chatty_renderer.py" -w300 -h200 -ix.pov -ochatty.tga \
  -s50 -e150 2>chatty.err || status=$?
[ "$status" -eq 0 ] || fail "1 MB of messages: status $status (124: it stopped)"
[ "$(wc -c <chatty.err)" -eq 1000000 ] ||
  fail "1 MB of messages: $(wc -c <chatty.err) bytes passed on"
cmp -s <(tail -c +19 chatty.tga) <(for row in $(seq 50 149); do
  head -c 900 /dev/zero | tr '\0' "\\$(printf '%03o' "$row")"
done) || fail "1 MB of messages: the band is not rows 50 to 149"

finish_tests "bandrender's pipe: only the band in the directory, the preview as the display allows"
