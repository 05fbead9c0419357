#!/usr/bin/env bash
# ctest-labels: slow;povray
# bandrender's progress with the real POV-Ray 3.7: the file that BANDRENDER_PROGRESS names rises
# while the band renders and ends at the band's pixel count, whatever -v says; the progress
# records reach the user only with the user's own +v.
set -euo pipefail

: "${BANDRENDER:?}" "${SOURCE_DIR:?}"
source "$(dirname "$0")/../support/test_lib.sh"
cd "$scratch"
cp "$SOURCE_DIR/samples/chess.pov" .
# file field: the field's value; nothing while the file does not exist yet
record_field() { sed -n "s/^$2=//p" "$1" 2>/dev/null || true; }

# Long enough (a few seconds) for several records to be written while it renders.
for verbose in -v +v; do
  BANDRENDER_PROGRESS=$PWD/progress$verbose "$BANDRENDER" povray "$verbose" +a0.01 +r5 +wt2 \
    -w1600 -h1600 -ichess.pov -oband$verbose.tga -s100 -e900 >out$verbose 2>err$verbose &
  pid=$!
  seen=()
  while [ -e "/proc/$pid" ] && [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" != Z ]; do
    state="$(record_field "progress$verbose" state)"
    [ "$state" = rendering ] && seen+=("$(record_field "progress$verbose" done)")
    sleep 0.05
  done
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || give_up "$verbose: status $status: $(tail -2 "err$verbose")"
  # Antialiased rows 100 to 900 are rendered as whole blocks of 32: rows 96 to 928.
  total=$((1600 * (928 - 96)))
  [ "$(record_field "progress$verbose" state)" = rendered ] ||
    fail "$verbose: not rendered at the end"
  [ "$(record_field "progress$verbose" done)" = "$total" ] || fail "$verbose: done is not $total"
  [ "$(record_field "progress$verbose" total)" = "$total" ] || fail "$verbose: total is not $total"
  [ "$(record_field "progress$verbose" process)" = "$pid" ] || fail "$verbose: not bandrender's pid"
  [ "$(record_field "progress$verbose" computer)" = "$(hostname)" ] ||
    fail "$verbose: not this computer"
  start="$(record_field "progress$verbose" start)"
  updated="$(record_field "progress$verbose" updated)"
  [ "$updated" -gt "$start" ] || fail "$verbose: updated $updated is not after start $start"
  between=0
  for done in "${seen[@]}"; do
    if [ "$done" -gt 0 ] && [ "$done" -lt "$total" ]; then between=1; fi
  done
  [ "$between" -eq 1 ] ||
    fail "$verbose: no record between 0 and $total while rendering: ${seen[*]}"
done
if grep -q 'Rendered [0-9]* of' err-v; then fail "-v: progress records reached standard error"; fi
grep -q 'Rendered [0-9]* of 1331200 pixels' err+v ||
  fail "+v: no progress records on standard error"
# The rest of the messages pass either way.
for verbose in -v +v; do
  grep -q 'Render Statistics' "err$verbose" ||
    fail "$verbose: the renderer's messages were not passed on"
done
cmp -s band-v.tga band+v.tga || fail "the bands differ"

# Without the variable, no progress file anywhere.
mkdir quiet
(cd quiet && cp ../chess.pov . &&
  "$BANDRENDER" povray -v -w40 -h30 -ichess.pov -oband.tga -s0 -e15 2>/dev/null)
[ "$(ls -A quiet | tr '\n' ' ')" = "band.tga chess.pov " ] ||
  fail "without BANDRENDER_PROGRESS: $(ls -A quiet | tr '\n' ' ')"

finish_tests "bandrender progress: the file rises to the band's pixels, records as the user asked"
