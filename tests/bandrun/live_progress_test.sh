#!/usr/bin/env bash
# ctest-labels: slow;povray
# bandrun local's progress as a user sees it, with real POV-Ray through bandrender: in a real
# terminal (a tmux pane) one line per part and one for the job, redrawn in place (a part's
# percent rises, the job line counts the parts rendered, never two blocks of lines), then the
# lines gone and each part's end and the picture's name left; redirected, one plain line per
# part at each tenth, each tenth once, with no carriage return and no escape sequence.
set -euo pipefail
: "${BANDRUN:?}" "${BANDJOBS:?}" "${SOURCE_DIR:?}"
source "$(dirname "$0")/../support/terminal_session.sh"
[ -x "$(dirname "$BANDRUN")/bandrender" ] ||
  give_up "no bandrender beside $BANDRUN: the render lines need it"

# A 4-part job whose parts render for a few seconds each (one POV-Ray thread per part).
prepare() {
  mkdir -p "$1" && cp "$SOURCE_DIR/samples/chess.pov" "$1/"
  (cd "$1" && printf '2400\n2000\n4\n' |
    env -u GLUE -u SCENE "$BANDJOBS" chess povray -p -a -v +wt1 +a0.3 > /dev/null)
}

# In a terminal: the screen is read until the run ends; each read's part and job rows kept.
prepare "$work/live"
start_run live "$BANDRUN" local -j 3
: > "$work/rows.txt"
deadline=$((SECONDS + 120))
until [ -e "$work/live/done" ] || [ "$SECONDS" -ge "$deadline" ]; do
  screen_of live > "$work/screen.txt"
  [ "$(grep -c '^job  ' "$work/screen.txt")" -le 1 ] ||
    fail "two job lines on the screen at once: $(cat "$work/screen.txt")"
  grep -E '^(part [1-4]|job) ' "$work/screen.txt" >> "$work/rows.txt" || true
  sleep 0.1
done
[ -e "$work/live/done" ] || give_up "bandrun local did not end within two minutes"
[ "$(exit_status live)" = 0 ] || fail "bandrun local ended with status $(exit_status live)"
# Some part seen rendering at two percents, in the order read, never falling.
python3 - "$work/rows.txt" <<'PY' || fail "no part's percent seen rising: $(grep rendering "$work/rows.txt" | sort -u)"
import re, sys
seen = {}
for row in open(sys.argv[1]):
    found = re.match(r"part (\d)   rendering +(\d+)%", row)
    if found:
        seen.setdefault(found[1], []).append(int(found[2]))
falling = [part for part, percents in seen.items() if percents != sorted(percents)]
rising = [part for part, percents in seen.items() if len(set(p for p in percents if 0 < p < 100)) > 1]
sys.exit(0 if rising and not falling else 1)
PY
grep -Eq '^part [1-4]   rendering  +[0-9]+%   [0-9]+:[0-9]{2}     ETA ([0-9]+:[0-9]{2}|\?)$' \
  "$work/rows.txt" || fail "no part line with state, percent, elapsed and ETA"
grep -Eq '^part 4   waiting$' "$work/rows.txt" || fail "the part beyond -j 3 not seen waiting"
# The job line counts the parts rendered, never back; the screen is read ten times a second,
# so two ends close together may show as one step.
counts=$(sed -En 's/^job      ([0-4]) of 4 parts rendered  +[0-9]+:[0-9]{2}     ETA .*/\1/p' \
  "$work/rows.txt" | uniq | tr '\n' ' ')
[ "$counts" = "$(tr ' ' '\n' <<< "$counts" | sed '/^$/d' | sort -n | tr '\n' ' ')" ] &&
  [[ "$counts" == "0 "* ]] && [ "$(wc -w <<< "$counts")" -ge 3 ] ||
  fail "the job line did not count the parts up from 0: $counts"
tmux_ capture-pane -p -J -S - -t live > "$work/end.txt"  # the scrolled-off rows too
! grep -Eq '^(part [1-4]|job) ' "$work/end.txt" || fail "the live lines stayed: $(cat "$work/end.txt")"
for part in 1 2 3 4; do
  grep -Eq "^bandrun: part $part rendered in [0-9]+:[0-9]{2}$" "$work/end.txt" ||
    fail "part $part's end and time not left on the screen"
done
grep -q '^bandrun: the picture chess.TGA is complete$' "$work/end.txt" ||
  fail "the picture's name not left on the screen"

# Redirected: plain lines only.
prepare "$work/plain"
(cd "$work/plain" && "$BANDRUN" local -j 3 > "$work/plain.txt" 2>&1) ||
  fail "redirected bandrun local failed: $(tail -3 "$work/plain.txt")"
! grep -q $'\r' "$work/plain.txt" || fail "a carriage return in the redirected output"
! grep -q $'\e' "$work/plain.txt" || fail "an escape sequence in the redirected output"
for part in 1 2 3 4; do
  tenths=$(sed -n "s/^bandrun: part $part: \([0-9]*\)% ([0-9]*:[0-9][0-9], ETA [0-9:?]*)$/\1/p" \
    "$work/plain.txt" | awk '{ print int($1 / 10) }' | tr '\n' ' ')
  [ -n "$tenths" ] || fail "part $part: no plain progress line: $(cat "$work/plain.txt")"
  sorted=$(tr ' ' '\n' <<< "$tenths" | sed '/^$/d' | sort -nu | tr '\n' ' ')
  [ "$tenths" = "$sorted" ] || fail "part $part: a tenth told twice or out of order: $tenths"
  grep -q "^state=rendered$" "$work/plain/.bandrun/part$part.progress" ||
    fail "part $part: its progress file does not end rendered"
done
[ "$(grep -c '^bandrun: part [1-4] rendered in ' "$work/plain.txt")" = 4 ] ||
  fail "not every part's end told once"

finish_tests "bandrun local's live lines in a terminal, its plain lines redirected"
