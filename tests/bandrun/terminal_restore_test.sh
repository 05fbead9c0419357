#!/usr/bin/env bash
# ctest-labels: slow;povray
# bandrun in a real terminal (a tmux pane) gives the terminal back as it found it, whatever its
# children left it in: POV-Ray's text preview of the default switches (+d, without X) leaves
# it without line editing, echo and output line ends; a render that ends by a signal too.
set -euo pipefail
: "${BANDRUN:?}" "${BANDJOBS:?}" "${SOURCE_DIR:?}"
source "$(dirname "$0")/../support/terminal_session.sh"
[ -x "$(dirname "$BANDRUN")/bandrender" ] ||
  give_up "no bandrender beside $BANDRUN: the render lines need it"

# job NAME: a 2-part job of the default switches (their +d preview) in $work/NAME.
# The terminal's settings (stty) as before the run. POV-Ray's preview also hides the cursor,
# which no setting tells and bandrun cannot know it found shown.
expect_settings_restored() {  # name
  local left
  cmp -s "$work/$1/before" "$work/$1/after" && return 0
  left=$(stty -F "$(pane "$1" '#{pane_tty}')" -a | grep -oE -- '-(icanon|echo|onlcr|isig|opost)\b')
  fail "$1: stty settings changed, left $(echo $left)"
}

job() {
  mkdir -p "$work/$1" && cp "$SOURCE_DIR/samples/chess.pov" "$work/$1/"
  (cd "$work/$1" && printf '64\n48\n2\n' | env -u GLUE -u SCENE "$BANDJOBS" chess > /dev/null)
}

job preview
start_run preview env -u DISPLAY "$BANDRUN" local
wait_for "$work/preview/done" || fail "preview: bandrun did not end"
[ "$(exit_status preview)" = 0 ] || fail "preview: status $(exit_status preview)"
[ -f "$work/preview/chess.TGA" ] || fail "preview: no picture"
expect_settings_restored preview

# A render line that names its bandrender with a DOS directory, here a stand-in that leaves
# the terminal raw and ends by a signal.
job killed
cp "$SOURCE_DIR/tests/support/raw_terminal_renderer.sh" "$work/killed/bandrender"
sed -i 's|^POVRAY|.\\bandrender povray|' "$work/killed/part1.bat"
start_run killed "$BANDRUN" part 1
wait_for "$work/killed/done" || fail "killed: bandrun did not end"
[ "$(exit_status killed)" = 137 ] || fail "killed: status $(exit_status killed)"
expect_settings_restored killed

finish_tests "bandrun leaves the terminal as it found it"
