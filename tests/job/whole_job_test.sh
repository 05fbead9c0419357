#!/usr/bin/env bash
# ctest-labels: slow;povray
# A whole job on one machine: bandjobs writes the batch files with bandrender at the front of
# the switches string, run_job.py carries them out as they stand (bandrender with the real
# POV-Ray 3.7, then bandcat), and the glued picture must equal the renderer's own full picture
# with the same switches, byte for byte over header and rows, antialiased or not.
set -euo pipefail

: "${BANDJOBS:?}" "${BANDCAT:?}" "${BANDRENDER:?}" "${SOURCE_DIR:?}"
here="$(cd "$(dirname "$0")" && pwd)"
source "$(dirname "$0")/../support/test_lib.sh"

# The renderer's own picture of the whole scene with the user's switches, cut to its header and
# rows.
reference() {
  local width=$1 height=$2 full=$3 out=$4
  shift 4
  povray -d +ft "$@" "+w$width" "+h$height" "+I$SOURCE_DIR/samples/chess.pov" "+O$full" \
    >/dev/null 2>&1
  head -c $((18 + 3 * width * height)) "$full" >"$out"
}

# One job: the dimensions, the part count, where the glue directory is named from ("here":
# GLUE unset, the current directory; "drive": GLUE=c:\job on a mapped drive C, the scene on a
# mapped drive D), and the user's switches for the renderer after "bandrender povray".
job() {
  local width=$1 height=$2 parts=$3 naming=$4
  shift 4
  local -a switches=("$@")
  local case="$width x $height in $parts parts, glue directory $naming, switches ${switches[*]}"
  local root
  root="$(mktemp -d "$scratch/${width}x${height}x${parts}$naming.XXXX")"
  local dir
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
    "${environment[@]}" "$BANDJOBS" chess bandrender povray "${switches[@]}" \
      >"$root/screen.txt"); then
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

  local line_start="bandrender povray${switches[*]:+ ${switches[*]}} -w$width -h$height "
  if ! grep -q "^$line_start" "$dir/part1.bat"; then
    fail "$case: the render line does not start with bandrender: $(sed -n 2p "$dir/part1.bat")"
  fi
  reference "$width" "$height" "$root/full.tga" "$root/reference.tga" "${switches[@]}"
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
  if find "$dir" -maxdepth 1 -name '.*' | grep -q .; then
    fail "$case: hidden files left behind: $(find "$dir" -maxdepth 1 -name '.*')"
  fi
  if [ "$(cat "$dir/processed.txt" 2>/dev/null)" != $'chess \r' ]; then
    fail "$case: process.bat was not called with the picture's name"
  fi
}

# Antialiasing off, as the DOS default switches had it.
job 64 48 2 here -p -a -v
job 64 48 3 drive -p -a -v
job 40 37 7 here -p -a -v   # 37 rows do not divide by 7: the last band takes 7 rows
job 64 48 9 drive -p -a -v
job 24 5 9 here -p -a -v    # more parts than rows (a capped plan): the late bands are empty
job 24 4 9 here -p -a -v    # no row per band: every band but the last is empty
job 24 4 9 here             # nothing but the renderer: POV-Ray's own defaults
# Antialiasing on: bands that start or end inside a block are rendered widened to whole blocks.
job 160 120 2 here +a0.3
job 160 120 3 drive +a0.3
job 160 120 7 here +a0.3
job 160 120 9 drive +a0.3
job 24 5 9 here +a0.3
# The user's own block size.
job 160 120 7 here +a0.3 +bs16
job 96 73 3 drive +a0.3 +bs48

# A scene the renderer cannot parse: the part fails, leaving no band image and no picture.
bad="$scratch/bad"
mkdir -p "$bad"
ln -s "$BANDCAT" "$bad/bandcat.exe"
printf 'sphere { 0, 1 pigment { color rgb 1 }\n' >"$bad/chess.pov"
printf 'an older band image' >"$bad/part1.tga"
(cd "$bad" && printf '32\n24\n2\n' | env -u GLUE -u SCENE "$BANDJOBS" chess bandrender povray -p \
  >/dev/null)
if (cd "$bad" && env -u GLUE -u SCENE python3 "$here/run_job.py" part1.bat part2.bat \
  >"$bad/run.txt" 2>&1); then
  fail "parse error: the job ran through"
fi
grep -q 'bandrender ended with status 1' "$bad/run.txt" || fail "parse error: $(tail -2 "$bad/run.txt")"
grep -q '^bandrender: the renderer povray ended with status 1; no band image$' "$bad/run.txt" ||
  fail "parse error: bandrender did not say why"
[ ! -e "$bad/part1.tga" ] || fail "parse error: the older band image is still there"
[ -z "$(find "$bad" -maxdepth 1 -iname 'chess.tga' -o -maxdepth 1 -name '.*')" ] ||
  fail "parse error: a picture or a hidden file was left"

finish_tests "whole job: all cases glued to the renderer's own picture"
