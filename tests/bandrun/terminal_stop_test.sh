#!/usr/bin/env bash
# ctest-labels: slow;povray
# Ctrl-C typed in a real terminal (a tmux pane) while bandrun local renders with POV-Ray
# through bandrender: the renders stop with it, bandrun ends as interrupted (status 130), no
# process of the job is left, no flag and no picture.
set -euo pipefail
: "${BANDRUN:?}" "${BANDJOBS:?}" "${SOURCE_DIR:?}"
source "$(dirname "$0")/../support/terminal_session.sh"
[ -x "$(dirname "$BANDRUN")/bandrender" ] ||
  give_up "no bandrender beside $BANDRUN: the render lines need it"

# bandrun, bandrender and POV-Ray processes whose current directory is DIR (the pane's own
# shell works there too).
job_processes() {
  local process
  for process in /proc/[0-9]*; do
    [ "$(readlink "$process/cwd" 2> /dev/null)" = "$1" ] || continue
    case $(cat "$process/comm" 2> /dev/null) in
      bandrun | bandrender | povray) echo "${process#/proc/}" ;;
    esac
  done
  return 0
}

dir="$work/ctrl-c"
mkdir -p "$dir" && cp "$SOURCE_DIR/samples/chess.pov" "$dir/"
# One POV-Ray thread per part and no preview: each part renders for several seconds.
(cd "$dir" && printf '2400\n1800\n3\n' |
  env -u GLUE -u SCENE "$BANDJOBS" chess povray -p -a -v +wt1 > /dev/null)

# The pane's shell catches SIGINT (so that it outlives the Ctrl-C and records bandrun's
# status) without ignoring it: bandrun starts with the default disposition, as from a prompt.
cat > "$work/run-bandrun.sh" <<'SCRIPT'
trap : INT
cd "$1"
stty -g > before
status=0
bash -c 'echo $$ > pid; exec "$0" local' "$2" || status=$?
echo "$status" > status
stty -g > after
exec sleep 600
SCRIPT
tmux_ new-session -d -s ctrl-c -x 80 -y 25 "$(printf '%q ' bash "$work/run-bandrun.sh" "$dir" "$BANDRUN")"
wait_for "$dir/pid" || fail "ctrl-c: bandrun did not start"
bandrun_pid=$(cat "$dir/pid")
for _ in $(seq 200); do
  renders=$(pgrep -d, -x bandrender -P "$bandrun_pid" || true)
  [ -n "$renders" ] && [ "$(pgrep -c -x povray -P "$renders" || true)" = 3 ] && break
  sleep 0.1
done
[ "$(pgrep -c -x povray -P "$renders" || true)" = 3 ] || fail "ctrl-c: the renders never ran"
sleep 0.3
keys ctrl-c C-c
stopped_at=$(date +%s%N)
for _ in $(seq 300); do [ -e "$dir/status" ] && break; sleep 0.1; done
echo "ctrl-c: bandrun ended $((($(date +%s%N) - stopped_at) / 1000000)) ms after the Ctrl-C"
[ -e "$dir/status" ] || fail "ctrl-c: bandrun did not end within 30 s"
[ "$(exit_status ctrl-c)" = 130 ] || fail "ctrl-c: status $(exit_status ctrl-c), not 130"
for _ in $(seq 100); do
  [ "$(job_processes "$dir")" = "" ] && break
  sleep 0.1
done
[ -z "$(job_processes "$dir")" ] ||
  fail "ctrl-c: still running: $(job_processes "$dir" | xargs -r ps -o pid=,args= -p)"
# What the pane showed, its scrolled-off rows too.
tmux_ capture-pane -p -J -S - -t ctrl-c > "$work/pane.txt"
grep -q 'runs as bandrender povray' "$work/pane.txt" || fail "ctrl-c: bandrun's line not shown"
grep -q 'bandrun: part [0-9] rendered' "$work/pane.txt" && fail "ctrl-c: a part ended before the Ctrl-C"
[ -z "$(find "$dir" -maxdepth 1 -iname 'tga?done.flg')" ] || fail "ctrl-c: a flag was written"
[ -z "$(find "$dir" -maxdepth 1 -iname 'chess.tga')" ] || fail "ctrl-c: a picture"
expect_terminal_restored ctrl-c

finish_tests
