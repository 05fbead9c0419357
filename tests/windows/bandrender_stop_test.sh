#!/usr/bin/env bash
# ctest-labels: slow;wine
# bandrender.exe and its renderer under Wine: the renderer's status passed on, a renderer that
# cannot start, Ctrl-C in a Wine console under tmux (the renderer stopped with it, nothing left
# aside, the console's own status, the progress file saying stopped), and bandrender killed outright (its job object ends the
# renderer). The renderer is a Windows test program that shows its arguments, or sleeps.
set -euo pipefail

: "${BANDRENDER:?}" "${SHOW_ARGUMENTS:?}" "${WINE_RUN:?}"
source "$(dirname "$0")/../support/test_lib.sh"
socket="bandrender-stop-$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -f "/tmp/tmux-$(id -u)/$socket"
}
at_exit cleanup
cd "$scratch"
# The renderer under a name of this run's own, so that its processes are found by it alone.
renderer="renderer-$$"
cp "$BANDRENDER" .
cp "$SHOW_ARGUMENTS" "$renderer.exe"
line=(-w8 -h8 -ichess.pov -oband.tga -s0 -e8)
# The processes of this run's renderer that still run (Wine's children have no parent here).
renderers() { pgrep -f "^$renderer( |\.exe)" || true; }
hidden() { ls -A | grep '^\.' || true; }

# The renderer's own status comes back, and the older band image is gone.
printf 'older band' >band.tga
status=0
"$WINE_RUN" bandrender.exe "$renderer" "${line[@]}" >shown.txt 2>errors.txt || status=$?
count=$(grep -c '^\[' shown.txt || true)
[ "$count" -gt 0 ] && [ "$status" = "$count" ] ||
  fail "renderer's status: bandrender ended with $status, the renderer with $count"
[ ! -e band.tga ] || fail "renderer's status: the older band image stayed"
[ -s errors.txt ] || fail "renderer's status: no message on standard error"
[ -z "$(hidden)" ] || fail "renderer's status: left $(hidden)"

# A renderer that is not there.
status=0
"$WINE_RUN" bandrender.exe no-such-renderer "${line[@]}" >/dev/null 2>errors.txt || status=$?
[ "$status" != 0 ] || fail "missing renderer: status 0"
[ -s errors.txt ] || fail "missing renderer: no message on standard error"

# Ctrl-C in the console: both end, nothing is left aside, the progress file says stopped.
printf 'older band' >band.tga
tmux -L "$socket" new-session -d -x 80 -y 25 -c "$scratch" \
  "BANDRENDER_PROGRESS=progress.txt '$WINE_RUN' bandrender.exe $renderer ${line[*]} --sleep; echo \$? >status.txt"
for _ in $(seq 600); do [ -n "$(renderers)" ] && break; sleep 0.1; done
[ -n "$(renderers)" ] || fail "Ctrl-C: the renderer never ran"
sleep 0.5
tmux -L "$socket" send-keys C-c
for _ in $(seq 600); do [ -s status.txt ] && break; sleep 0.1; done
[ "$(cat status.txt 2>/dev/null)" = $((0xC000013A % 256)) ] ||
  fail "Ctrl-C: status $(cat status.txt 2>/dev/null), expected STATUS_CONTROL_C_EXIT"
[ -z "$(renderers)" ] || fail "Ctrl-C: the renderer still runs"
[ -z "$(hidden)" ] || fail "Ctrl-C: left $(hidden)"
[ "$(cat band.tga)" = 'older band' ] || fail "Ctrl-C: the older band image changed"
grep -q '^state=stopped$' progress.txt ||
  fail "Ctrl-C: the progress file: $(cat progress.txt 2>/dev/null)"
tmux -L "$socket" kill-server 2>/dev/null || true

# bandrender killed outright: the renderer goes with it.
# wine-run ends in an exec, so the process started here is bandrender.exe itself.
"$WINE_RUN" bandrender.exe "$renderer" "${line[@]}" --sleep >/dev/null 2>&1 &
bandrender=$!
for _ in $(seq 600); do [ -n "$(renderers)" ] && break; sleep 0.1; done
[ -n "$(renderers)" ] || fail "killed: the renderer never ran"
kill -KILL "$bandrender"
for _ in $(seq 600); do [ -z "$(renderers)" ] && break; sleep 0.1; done
left=$(renderers)
if [ -n "$left" ]; then
  fail "killed: the renderer outlived bandrender"
  kill -KILL $left || true
fi
wait || true

finish_tests
