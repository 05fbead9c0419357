#!/usr/bin/env bash
# ctest-labels: slow;wine;povray
# A whole job where it belongs: bandjobs.exe writes the job into a shared directory that Wine
# sees as drive N:, each part batch file runs in a cmd of its own on that drive, and the last
# part's glue.bat waits for real until every part has written its flag (the last part starts
# first), then runs bandcat.exe. The renders go through bandrender.exe and a Windows stand-in
# for POV-Ray that runs the Linux POV-Ray 3.7 and waits for it. The glued picture's header and
# rows must equal POV-Ray's own full render. glue.bat ends with "beep", an unknown command to
# cmd (9009), and "exit", so the job is judged by its picture and files, not by cmd's status.
set -euo pipefail

: "${BANDJOBS:?}" "${BANDCAT:?}" "${BANDRENDER:?}" "${POVRAY_STUB:?}" "${WINE_RUN:?}"
: "${BINARY_DIR:?}" "${SOURCE_DIR:?}"
scratch="$(mktemp -d)"
drive_letter=n
drive="$BINARY_DIR/wineprefix/dosdevices/$drive_letter:"
waiting=()
cleanup() {
  for pid in "${waiting[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -f "$drive"
  rm -rf "$scratch"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

"$WINE_RUN" cmd /c exit 0  # the prefix exists before its drive is mapped
[ ! -e "$drive" ] || { echo "drive $drive_letter: is taken in the test prefix" >&2; exit 1; }
ln -s "$scratch" "$drive"

# Runs batch file NAME in a cmd of its own, on the drive, in directory \JOB.
run_part() { "$WINE_RUN" cmd /c "cd /d $drive_letter:\\$1 && $2" </dev/null; }

# One job: its directory, the dimensions and part count, the switches after "bandrender povray".
job() {
  local name=$1 width=$2 height=$3 parts=$4
  shift 4
  local dir="$scratch/$name" case="$name: $width x $height in $parts parts, switches $*"
  mkdir -p "$dir"
  cp "$BANDJOBS" "$BANDCAT" "$BANDRENDER" "$POVRAY_STUB" "$SOURCE_DIR/samples/chess.pov" "$dir/"
  printf 'echo %%1 > processed.txt\r\n' >"$dir/process.bat"

  if ! (cd "$dir" && printf '%s\n%s\n%s\n' "$width" "$height" "$parts" |
    GLUE="$drive_letter:\\$name" SCENE="$drive_letter:\\$name" \
      "$WINE_RUN" bandjobs.exe chess bandrender povray "$@" >"$dir/screen.txt"); then
    fail "$case: bandjobs.exe failed: $(tail -3 "$dir/screen.txt" | tr -d '\r')"
    return
  fi
  [ -f "$dir/glue.bat" ] || { fail "$case: no glue.bat"; return; }

  # The last part first: its glue.bat must wait until the others have written their flags.
  run_part "$name" "part$parts.bat" >"$dir/last.log" 2>&1 &
  local last=$!
  waiting+=("$last")
  sleep 2
  [ ! -e "$dir/chess.TGA" ] || fail "$case: glued before the other parts ran"
  kill -0 "$last" 2>/dev/null || fail "$case: the last part did not wait for the others"
  for ((n = 1; n < parts; n++)); do
    run_part "$name" "part$n.bat" >"$dir/part$n.log" 2>&1 || fail "$case: part$n.bat: status $?"
  done
  wait "$last" || true  # the status of glue.bat's closing "beep" and "exit" tells nothing

  local full="$dir/full.tga" reference="$dir/reference.tga"
  povray -d +ft "$@" "+w$width" "+h$height" "+I$SOURCE_DIR/samples/chess.pov" "+O$full" \
    >/dev/null 2>&1
  head -c $((18 + 3 * width * height)) "$full" >"$reference"
  cmp -s "$reference" "$dir/chess.TGA" || fail "$case: chess.TGA differs from the full render"
  [ "$(tr -d '\r ' <"$dir/processed.txt" 2>/dev/null)" = chess ] ||
    fail "$case: process.bat was not called with chess"
  local left
  left=$(cd "$dir" && ls -A | grep -i -E '\.flg$|^\.' || true)
  [ -z "$left" ] || fail "$case: left behind: $left"
}

job plain 160 120 3
job antialiased 96 72 4 +a0.3

[ "$failures" = 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
echo "all passed"
