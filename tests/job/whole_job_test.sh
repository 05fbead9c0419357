#!/usr/bin/env bash
# ctest-labels: slow;povray
# A whole job on one machine: bandjobs writes the batch files, run_job.py carries them out
# with the real renderer and bandcat, and the glued picture must equal the renderer's own
# full picture byte for byte over header and rows.
set -euo pipefail

: "${BANDJOBS:?}" "${BANDCAT:?}" "${SOURCE_DIR:?}"
here="$(cd "$(dirname "$0")" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

render_switches=(-p -a -v)

# The renderer's own picture of the whole scene, cut to its header and rows.
reference() {
  local width=$1 height=$2 full=$3 out=$4
  povray "${render_switches[@]}" -d +ft "+w$width" "+h$height" \
    "+I$SOURCE_DIR/samples/chess.pov" "+O$full" >/dev/null 2>&1
  head -c $((18 + 3 * width * height)) "$full" >"$out"
}

# One job: the dimensions, the part count, and where the glue directory is named from:
# "here" (GLUE unset: the current directory) or "drive" (GLUE=c:\job on a mapped drive C, the
# scene on a mapped drive D).
job() {
  local width=$1 height=$2 parts=$3 naming=$4
  local case="$width x $height in $parts parts, glue directory $naming"
  local root="$scratch/${width}x${height}x${parts}$naming" dir
  dir="$root/job"
  mkdir -p "$dir"
  ln -s "$BANDCAT" "$dir/bandcat.exe"
  printf 'echo %%1 > processed.txt\r\n' >"$dir/process.bat"
  local -a environment=(env -u GLUE -u SCENE)
  if [ "$naming" = drive ]; then
    environment+=(GLUE='c:\job' DOS_DRIVE_C="$root" SCENE='d:\samples' DOS_DRIVE_D="$SOURCE_DIR")
  else
    cp "$SOURCE_DIR/samples/chess.pov" "$dir/"
  fi

  if ! (cd "$dir" && printf '%s\n%s\n%s\n' "$width" "$height" "$parts" |
    "${environment[@]}" "$BANDJOBS" chess >"$root/screen.txt"); then
    fail "$case: bandjobs failed: $(tr -d '\r' <"$root/screen.txt" | tail -3)"
    return
  fi
  local -a part_files=()
  for ((n = 1; n <= parts; n++)); do part_files+=("part$n.bat"); done
  if ! (cd "$dir" && "${environment[@]}" python3 "$here/run_job.py" "${part_files[@]}" \
    >"$root/run.txt" 2>&1); then
    fail "$case: the batch files did not run through: $(tail -3 "$root/run.txt")"
    return
  fi

  reference "$width" "$height" "$root/full.tga" "$root/reference.tga"
  local picture
  picture="$(find "$dir" -maxdepth 1 -iname chess.tga | head -1)"
  if [ -z "$picture" ]; then
    fail "$case: no picture chess.tga"
  elif ! cmp -s "$picture" "$root/reference.tga"; then
    fail "$case: the glued picture differs from the full render ($(cmp "$picture" "$root/reference.tga" 2>&1 | head -1))"
  fi
  if find "$dir" -maxdepth 1 -iname 'tga?done.flg' | grep -q .; then
    fail "$case: flag files left behind"
  fi
  if [ "$(cat "$dir/processed.txt" 2>/dev/null)" != $'chess \r' ]; then
    fail "$case: process.bat was not called with the picture's name"
  fi
}

job 64 48 2 here
job 64 48 3 drive
job 40 37 7 here   # 37 rows do not divide by 7: the last band takes 7 rows
job 64 48 9 drive
job 24 5 9 here    # more parts than rows: the late bands are empty
job 24 4 9 here    # no row per band: every band but the last is empty

[ "$failures" -eq 0 ] || exit 1
echo "whole job: all cases glued to the renderer's own picture"
