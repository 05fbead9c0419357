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
source "$(dirname "$0")/../support/test_lib.sh"
source "$(dirname "$0")/../support/cmd_job.sh"
drive_letter=n
share_as_drive "$drive_letter" "$scratch"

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

  run_parts "$case" "$dir" "$drive_letter:\\$name" "$parts" "$dir/chess.TGA"
  check_full_render "$case" "$dir/chess.TGA" "$SOURCE_DIR/samples/chess.pov" "$width" "$height" "$@"
  [ "$(tr -d '\r ' <"$dir/processed.txt" 2>/dev/null)" = chess ] ||
    fail "$case: process.bat was not called with chess"
  local left
  left=$(cd "$dir" && ls -A | grep -i -E '\.flg$|^\.' || true)
  [ -z "$left" ] || fail "$case: left behind: $left"
}

job plain 160 120 3
job antialiased 96 72 4 +a0.3

finish_tests
