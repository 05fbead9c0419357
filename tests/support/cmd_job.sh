# Whole jobs in Wine's cmd, for the scripts under tests/windows; source it after test_lib.sh,
# with WINE_RUN set. It gives:
#   share_as_drive LETTER DIR     Wine sees DIR as drive LETTER: until the script ends
#   run_in_cmd FOLDER COMMAND     COMMAND in a cmd of its own, in FOLDER (a Windows path)
#   run_parts CASE LOGS FOLDER PARTS PICTURE
#                                 the part batch files of the job in FOLDER, each in its own
#                                 cmd, the last one first: its glue.bat must wait for the
#                                 others' flag files before PICTURE appears; their output goes
#                                 to LOGS/part<n>.log
#   check_full_render CASE PICTURE SCENE WIDTH HEIGHT [SWITCHES...]
#                                 PICTURE must equal POV-Ray's own render of SCENE, byte for
#                                 byte (the band image format has no footer)
[ -z "${cmd_job_loaded:-}" ] || return 0
cmd_job_loaded=1

parts_running=()
stop_parts_running() {
  local pid
  for pid in "${parts_running[@]}"; do kill "$pid" 2>/dev/null || true; done
}
at_exit stop_parts_running

share_as_drive() {
  local drive="$BINARY_DIR/wineprefix/dosdevices/$1:"
  "$WINE_RUN" cmd /c exit 0 # the prefix exists before its drive is mapped
  [ ! -e "$drive" ] || give_up "drive $1: is taken in the test prefix"
  ln -s "$2" "$drive"
  at_exit "rm -f $(printf %q "$drive")"
}

run_in_cmd() { "$WINE_RUN" cmd /c "cd /d $1 && $2" </dev/null; }

# The glue's wait loop says so on every round.
glue_waits() { grep -a -q 'Waiting for all parts to finish' "$1" 2>/dev/null; }

run_parts() {
  local case=$1 logs=$2 folder=$3 parts=$4 picture=$5
  local last_log="$logs/part$parts.log"
  run_in_cmd "$folder" "part$parts.bat" >"$last_log" 2>&1 &
  local last=$!
  parts_running+=("$last")
  local deadline=$((SECONDS + 60))
  until glue_waits "$last_log" || ! kill -0 "$last" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; do
    sleep 0.1
  done
  glue_waits "$last_log" || fail "$case: the last part's glue.bat never waited for the others"
  [ ! -e "$picture" ] || fail "$case: glued before the other parts ran"
  kill -0 "$last" 2>/dev/null || fail "$case: the last part ended before the others ran"
  local n
  for ((n = 1; n < parts; n++)); do
    run_in_cmd "$folder" "part$n.bat" >"$logs/part$n.log" 2>&1 || fail "$case: part$n.bat: status $?"
  done
  wait "$last" || true # the status of glue.bat's closing "beep" and "exit" tells nothing
}

check_full_render() {
  local case=$1 picture=$2 scene=$3 width=$4 height=$5
  shift 5
  local full="$scratch/full.tga" reference="$scratch/reference.tga"
  povray -d +ft "$@" "+w$width" "+h$height" "+I$scene" "+O$full" >/dev/null 2>&1
  head -c $((18 + 3 * width * height)) "$full" >"$reference"
  cmp -s "$reference" "$picture" || fail "$case: $(basename "$picture") differs from the full render"
}
