#!/usr/bin/env bash
# ctest-labels: slow;povray
# bandrun local stopped while its parts render, with real POV-Ray through bandrender: a
# termination request stops every render first and bandrun then ends by that signal; a
# bandrun killed outright takes its renders along (they end with their parent). Either way no
# process of the job is left running, no flag is written and there is no picture.
set -euo pipefail
: "${BANDRUN:?}" "${BANDJOBS:?}" "${SOURCE_DIR:?}"
source "$(dirname "$0")/../support/test_lib.sh"
[ -x "$(dirname "$BANDRUN")/bandrender" ] ||
  give_up "no bandrender beside $BANDRUN: the render lines need it"

# The processes whose current directory is DIR: bandrun, bandrender and POV-Ray of that job.
job_processes() {
  local process
  for process in /proc/[0-9]*; do
    [ "$(readlink "$process/cwd" 2> /dev/null)" = "$1" ] && echo "${process#/proc/}"
  done
  return 0
}

# stop SIGNAL: a job of 3 parts, one POV-Ray thread each, that takes several seconds; bandrun
# local gets SIGNAL once all three renders run.
stop() {
  local signal=$1 dir="$scratch/$1" pid status=0 _
  mkdir -p "$dir" && cp "$SOURCE_DIR/samples/chess.pov" "$dir/"
  (cd "$dir" && printf '2400\n1800\n3\n' |
    env -u GLUE -u SCENE "$BANDJOBS" chess povray -p -a -v +wt1 > /dev/null)
  (cd "$dir" && exec "$BANDRUN" local > "$dir/run.txt" 2>&1) &
  pid=$!
  for _ in $(seq 100); do
    [ "$(pgrep -c -x povray -P "$(pgrep -d, -x bandrender -P "$pid" || echo 0)" || true)" = 3 ] &&
      break
    sleep 0.1
  done
  sleep 0.3
  kill -s "$signal" "$pid"
  wait "$pid" 2> /dev/null || status=$?
  local expected=$((128 + $(kill -l "$signal")))
  [ "$status" = "$expected" ] || fail "$signal: bandrun ended with status $status, not $expected"
  for _ in $(seq 100); do
    [ -z "$(job_processes "$dir")" ] && break
    sleep 0.1
  done
  [ -z "$(job_processes "$dir")" ] ||
    fail "$signal: still running: $(job_processes "$dir" | xargs -r ps -o pid=,args= -p)"
  ! grep -q 'rendered' "$dir/run.txt" || fail "$signal: a part ended before the stop"
  [ -z "$(find "$dir" -maxdepth 1 -iname 'tga?done.flg')" ] || fail "$signal: a flag was written"
  [ -z "$(find "$dir" -maxdepth 1 -iname 'chess.tga')" ] || fail "$signal: a picture"
  [ -z "$(find "$dir" -maxdepth 1 -name '.*' ! -name . ! -name .bandrun -newer "$dir/glue.bat")" ] ||
    fail "$signal: files left behind: $(find "$dir" -maxdepth 1 -name '.*' ! -name .)"
}

stop TERM
stop HUP
stop KILL

finish_tests "bandrun local stopped: no render left running, no flag, no picture"
