#!/usr/bin/env bash
# ctest-labels: slow;povray
# A part's lock naming a process of this computer that is there (a sleep of this test): taken
# over when its start identity is not that process's (the holder died and its id was given
# again), refused when it is, and refused when the lock, an older bandrun's, has no identity.
set -euo pipefail
: "${BANDRUN:?}" "${BANDJOBS:?}" "${SOURCE_DIR:?}"
source "$(dirname "$0")/../support/test_lib.sh"
bandrender="$(dirname "$BANDRUN")/bandrender"
[ -x "$bandrender" ] || give_up "no bandrender beside $BANDRUN: the render lines need it"

sleep 600 &
stranger=$!
at_exit "kill $stranger"
wait_until "the stranger started" test -e "/proc/$stranger/stat"
# Field 22 of /proc/<pid>/stat, counted after the program's name.
ticks=$(sed 's/.*) //' "/proc/$stranger/stat" | cut -d ' ' -f 20)
boot=$(cat /proc/sys/kernel/random/boot_id)

job="$scratch/job"
mkdir -p "$job" && cp "$SOURCE_DIR/samples/chess.pov" "$job/"
(cd "$job" && printf '32\n24\n2\n' | env -u GLUE -u SCENE "$BANDJOBS" chess > /dev/null)

# case IDENTITY-LINE TAKEN-OVER
while read -r name identity taken; do
  rm -f "$job/part1.tga" "$job"/[Tt][Gg][Aa]1[Dd][Oo][Nn][Ee].[Ff][Ll][Gg]
  mkdir -p "$job/.bandrun"
  {
    printf 'computer=%s\nprocess=%s\nsince=%s000\n' "$(hostname)" "$stranger" "$(date +%s)"
    [ "$identity" = none ] || printf 'identity=%s\n' "$identity"
  } > "$job/.bandrun/part1.lock"
  status=0
  (cd "$job" && "$BANDRUN" part 1 --no-glue > "$scratch/out.txt" 2>&1) || status=$?
  if [ "$taken" = yes ]; then
    [ "$status" = 0 ] || fail "$name: not taken over ($status): $(cat "$scratch/out.txt")"
    [ -s "$job/part1.tga" ] || fail "$name: no band rendered"
    [ ! -e "$job/.bandrun/part1.lock" ] || fail "$name: the lock left after the render"
  else
    [ "$status" = 1 ] || fail "$name: ended $status, not refused: $(cat "$scratch/out.txt")"
    grep -q "^bandrun: part 1 is being rendered by another run (computer $(hostname), process $stranger, since .*: not started twice$" \
      "$scratch/out.txt" || fail "$name: no refusal naming the stranger: $(cat "$scratch/out.txt")"
    [ ! -e "$job/part1.tga" ] || fail "$name: rendered under a live lock"
    grep -q "^process=$stranger\$" "$job/.bandrun/part1.lock" || fail "$name: the lock was changed"
  fi
done << CASES
its-id-given-again $boot/$((ticks + 1)) yes
an-earlier-boot 00000000-0000-0000-0000-000000000000/$ticks yes
its-own-start $boot/$ticks no
an-older-lock none no
CASES
kill -0 "$stranger" || fail "the stranger is gone: the cases proved nothing"
finish_tests
