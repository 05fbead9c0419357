#!/usr/bin/env bash
# ctest-labels: slow;povray
# bandrender stopped by real signals while POV-Ray renders: Ctrl-C typed in a real terminal
# (tmux), every signal that would end it sent to bandrender alone, bandrender killed outright,
# and the renderer killed outright. Each time the renderer ends too, and nothing is left: no
# band image, no hidden file, no render buffer of POV-Ray's in /tmp.
set -euo pipefail

: "${BANDRENDER:?}" "${SOURCE_DIR:?}"
source "$(dirname "$0")/../support/test_lib.sh"
work=$scratch
socket="bandrender-$$-$RANDOM"
tmux_() { tmux -L "$socket" -f "$work/tmux.conf" "$@"; }
at_exit 'tmux_ kill-server 2>/dev/null'
at_exit 'rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$socket"'  # the server leaves its socket behind
printf 'set -g status off\nset -g remain-on-exit on\n' >"$work/tmux.conf"
cd "$work"
cp "$SOURCE_DIR/samples/chess.pov" .
# A deadline that a machine running the whole suite at once still meets.
wait_for() {  # condition command...
  local deadline=$((SECONDS + 60))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}
# Rendering this takes several seconds, so that every signal, sent once POV-Ray reports its
# first rendered pixels, arrives mid-render.
band_line=(povray +v +a0.01 +r5 +wt2 -w1600 -h1600 -ichess.pov -s0 -e800)
rendering() { grep -q 'Rendered [0-9]' "$1"; }

renderer_of() { pgrep -P "$1" 2>/dev/null | head -1; }
has_renderer() { [ -n "$(renderer_of "$1")" ]; }
# A process that has ended: gone, or a zombie that no one has reaped yet.
ended() { [ ! -e "/proc/$1" ] || [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" = Z ]; }
nothing_left() {  # case, band image
  [ ! -e "$2" ] || fail "$1: a band image $2 was left"
  local hidden
  hidden="$(find . -name '.*' ! -name . ! -name tmux.conf)"
  [ -z "$hidden" ] || fail "$1: left $hidden"
}

# Signals sent to bandrender alone: it stops the renderer and ends by the same signal.
# A background job of a script starts with SIGQUIT ignored, which bandrender would keep so.
for request in TERM HUP QUIT USR1 USR2 ALRM VTALRM PROF XCPU; do
  env --default-signal=QUIT "$BANDRENDER" "${band_line[@]}" -o"$request.tga" >"$request.log" 2>&1 &
  pid=$!
  wait_for has_renderer "$pid" || fail "$request: the renderer did not start"
  renderer="$(renderer_of "$pid")"
  wait_for rendering "$request.log" || fail "$request: the renderer did not render"
  kill -"$request" "$pid"
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq $((128 + $(kill -l "$request"))) ] || fail "$request: status $status"
  # bandrender ends only once its renderer has: no renderer is left when its end is seen.
  [ -n "$renderer" ] && ended "$renderer" || fail "$request: the renderer still runs"
  nothing_left "$request" "$request.tga"
done

# Ctrl-C typed in a terminal reaches bandrender and the renderer both. bandrender runs in the
# pane under a recorder that ignores Ctrl-C and writes down the signal that ended bandrender:
# tmux itself may not learn its own pane process's end in time.
tmux_ new-session -d -s ctrlc -x 80 -y 25 -c "$work" python3 "$SOURCE_DIR/tests/support/recorded_end.py" \
  "$work/ctrlc.end" "$BANDRENDER" "${band_line[@]}" -octrlc.tga
wait_for test -s "$work/ctrlc.end.pid" || fail "ctrl-c: bandrender did not start"
pid="$(cat "$work/ctrlc.end.pid" 2>/dev/null || true)"
wait_for has_renderer "$pid" || fail "ctrl-c: the renderer did not start"
renderer="$(renderer_of "$pid")"
pane_rendering() { tmux_ capture-pane -p -t ctrlc | grep -q 'Rendered [0-9]'; }
wait_for pane_rendering || fail "ctrl-c: the renderer did not render"
tmux_ send-keys -t ctrlc C-c
wait_for test -s "$work/ctrlc.end" || fail "ctrl-c: bandrender did not end"
ended_by="$(cat "$work/ctrlc.end" 2>/dev/null || true)"
[ "$ended_by" = "signal $(kill -l INT)" ] || fail "ctrl-c: bandrender did not end by SIGINT ($ended_by)"
[ -n "$renderer" ] && wait_for ended "$renderer" || fail "ctrl-c: the renderer still runs"
nothing_left ctrl-c ctrlc.tga

# bandrender killed outright: the parent-death signal takes the renderer along, and POV-Ray,
# which writes its picture to a pipe, has no render state to leave.
"$BANDRENDER" "${band_line[@]}" -okilled.tga >killed.log 2>&1 &
pid=$!
wait_for has_renderer "$pid" || fail "kill: the renderer did not start"
renderer="$(renderer_of "$pid")"
wait_for rendering killed.log || fail "kill: the renderer did not render"
kill -KILL "$pid"
wait "$pid" || true
[ -n "$renderer" ] && wait_for ended "$renderer" || fail "kill: the renderer outlived bandrender"
nothing_left kill killed.tga

# The renderer killed outright (as the OOM killer does) leaves the buffer of the whole picture
# that POV-Ray keeps in /tmp for a large picture; bandrender removes it and fails the band.
"$BANDRENDER" povray -v +wt2 -w3000 -h3000 -ichess.pov -obuffer.tga -s0 -e3000 >buffer.log 2>&1 &
pid=$!
wait_for has_renderer "$pid" || fail "buffer: the renderer did not start"
renderer="$(renderer_of "$pid")"
wait_for test -e "/tmp/pov$renderer" || fail "buffer: no /tmp/pov$renderer"
kill -KILL "$renderer"
status=0
wait "$pid" || status=$?
[ "$status" -eq 1 ] || fail "buffer: status $status"
grep -q -F "was ended by signal 9" buffer.log || fail "buffer: $(tail -1 buffer.log)"
[ ! -e "/tmp/pov$renderer" ] || fail "buffer: /tmp/pov$renderer was left"
nothing_left buffer buffer.tga

finish_tests "bandrender interrupted: the renderer stopped, nothing left"
