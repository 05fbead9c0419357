#!/usr/bin/env bash
# The batch files as a user gets them from the built bandjobs, with redirected answers: their
# bytes, and every way that writing them fails on a real file system.
set -euo pipefail

: "${BANDJOBS:?}"
source "$(dirname "$0")/../support/test_lib.sh"
mounted=""
immutable=""
at_exit '[ -z "$immutable" ] || chattr -i "$immutable"'
at_exit '[ -z "$mounted" ] || umount "$mounted"'

# Lines as a DOS text file holds them.
dos_lines() { printf '%s\r\n' "$@"; }

# The file must hold exactly the bytes of standard input.
expect_file() {
  local path=$1 expected
  expected="$(cat; echo x)"
  expected="${expected%x}"
  if [ ! -f "$path" ]; then
    fail "$path missing"
  elif ! printf '%s' "$expected" | cmp -s "$path" -; then
    fail "$path holds"$'\n'"$(cat -A "$path")"$'\n'"instead of"$'\n'"$(printf '%s' "$expected" | cat -A)"
  fi
}

# Runs bandjobs once, keeping standard output in $dir/screen.txt and the status in $status.
bandjobs_in() {
  local dir=$1 answers=$2
  shift 2
  status=0
  (cd "$dir" && printf "$answers" | "$BANDJOBS" "$@" >"$scratch/screen.txt") || status=$?
}

# Standard output must end with the last "Writing " line, then the failure report.
expect_failure_after() {
  local case=$1 writing=$2 message=$3
  [ "$status" -eq 1 ] || fail "$case: status $status, not 1"
  local hex='[0-9A-F][0-9A-F][0-9A-F][0-9A-F]'
  [[ "$(cat "$scratch/screen.txt"; echo x)" == *"Writing $writing"$'\r\n\r\n'"$message in module BANDJOBS at address "$hex:$hex$'\r\nx' ]] ||
    fail "$case: the screen ends"$'\n'"$(tail -c 200 "$scratch/screen.txt" | cat -A)"
}

chess_part() {  # part number, dimensions switches, start, end, glue dir, scene dir
  local n=$1 size=$2 start=$3 end=$4 glue=${5:-} scene=${6:-}
  dos_lines "rem part$n.bat" "POVRAY -p -a -v +d $size -i${scene}chess.pov -o${glue}part$n.tga -s$start -e$end" \
    "echo Done. > TGA${n}DONE.FLG"
}

# --- The bytes of the description's examples -----------------------------------------------

dir="$scratch/drives/work"
mkdir -p "$dir" "$scratch/drives/c/glue"
unset GLUE SCENE DOS_DRIVE_Q
export DOS_DRIVE_C="$scratch/drives/c"
GLUE='c:\glue' SCENE='d:\pov' bandjobs_in "$dir" '640\n480\n3\n' chess
[ "$status" -eq 0 ] || fail "640 x 480 in 3 parts: status $status"
expect_file "$dir/part1.bat" < <(chess_part 1 '-w640 -h480' 0 160 'c:\glue\' 'd:\pov\')
expect_file "$dir/part2.bat" < <(chess_part 2 '-w640 -h480' 160 320 'c:\glue\' 'd:\pov\')
expect_file "$dir/part3.bat" < <(chess_part 3 '-w640 -h480' 320 480 'c:\glue\' 'd:\pov\'; dos_lines 'CD c:\glue' 'call c:\glue\glue.bat')
expect_file "$scratch/drives/c/glue/glue.bat" < <(dos_lines '@echo off' ':WAIT' 'echo Waiting for all parts to finish...' \
  'if not exist tga1done.flg goto WAIT' 'if not exist tga2done.flg goto WAIT' 'if not exist tga3done.flg goto WAIT' \
  'if exist bandcat.exe bandcat chess part1.tga part2.tga part3.tga' 'if exist process.bat call process.bat chess' \
  'del tga?done.flg' 'cd..' 'beep' 'exit')
writing=$'Writing part1.bat\r\nWriting part2.bat\r\nWriting part3.bat\r\nWriting c:\\glue\\glue.bat\r\n'
[[ "$(cat "$scratch/screen.txt"; echo x)" == *"${writing}x" ]] ||
  fail "the Writing lines: $(tail -c 120 "$scratch/screen.txt" | cat -A)"

dir="$scratch/plain"
mkdir -p "$dir"
bandjobs_in "$dir" '320\n200\n2\n' chess
[ "$status" -eq 0 ] || fail "320 x 200 in 2 parts: status $status"
expect_file "$dir/part2.bat" < <(chess_part 2 '-w320 -h200' 100 200; dos_lines 'call glue.bat')
expect_file "$dir/glue.bat" < <(dos_lines '@echo off' ':WAIT' 'echo Waiting for all parts to finish...' \
  'if not exist tga1done.flg goto WAIT' 'if not exist tga2done.flg goto WAIT' \
  'if exist bandcat.exe bandcat chess part1.tga part2.tga' 'if exist process.bat call process.bat chess' \
  'del tga?done.flg' 'beep' 'exit')

dir="$scratch/negative"
mkdir -p "$dir"
bandjobs_in "$dir" '320\n200\n-1\n' chess
[ "$status" -eq 0 ] || fail "-1 parts: status $status"
[ -z "$(find "$dir" -name 'part*')" ] || fail "-1 parts wrote a part batch file"
expect_file "$dir/glue.bat" < <(dos_lines '@echo off' ':WAIT' 'echo Waiting for all parts to finish...' \
  'if exist bandcat.exe bandcat chess' 'if exist process.bat call process.bat chess' \
  'del tga?done.flg' 'beep' 'exit')

dir="$scratch/switches"
mkdir -p "$dir"
bandjobs_in "$dir" '320\n200\n1\n' CHESS 'POVRAY +A0.3' '+D1'
[ "$status" -eq 0 ] || fail "user switches: status $status"
expect_file "$dir/part1.bat" < <(dos_lines 'rem part1.bat' 'povray +a0.3 +d1 -w320 -h200 -ichess.pov -opart1.tga -s0 -e200' \
  'echo Done. > TGA1DONE.FLG' 'call glue.bat')

# More parts than rows: the late bands are empty at the last row, only the last calls glue.bat.
dir="$scratch/capped"
mkdir -p "$dir"
bandjobs_in "$dir" '320\n5\n9\n' chess
[ "$status" -eq 0 ] || fail "5 rows in 9 parts: status $status"
expect_file "$dir/part5.bat" < <(chess_part 5 '-w320 -h5' 4 5)
expect_file "$dir/part6.bat" < <(chess_part 6 '-w320 -h5' 5 5)
expect_file "$dir/part9.bat" < <(chess_part 9 '-w320 -h5' 5 5; dos_lines 'call glue.bat')

# A scene name that begins with ".": the picture is named after the scene file itself.
dir="$scratch/dotted"
mkdir -p "$dir"
bandjobs_in "$dir" '320\n200\n2\n' '..\Scenes\Chess.pov'
[ "$status" -eq 0 ] || fail "dotted scene name: status $status"
expect_file "$dir/part1.bat" < <(dos_lines 'rem part1.bat' \
  'POVRAY -p -a -v +d -w320 -h200 -i..\scenes\chess.pov -opart1.tga -s0 -e100' 'echo Done. > TGA1DONE.FLG')
grep -q $'^if exist bandcat.exe bandcat chess part1.tga part2.tga\r$' "$dir/glue.bat" &&
  grep -q $'^if exist process.bat call process.bat chess\r$' "$dir/glue.bat" ||
  fail "dotted scene name: glue.bat names the picture"$'\n'"$(cat -A "$dir/glue.bat")"

# --- Failures ------------------------------------------------------------------------------

# The glue directory does not exist: every part batch file is complete.
dir="$scratch/no-glue-dir"
mkdir -p "$dir"
GLUE='c:\missing' bandjobs_in "$dir" '640\n480\n3\n' chess
expect_failure_after "missing glue directory" 'c:\missing\glue.bat' "Path not found"
expect_file "$dir/part1.bat" < <(chess_part 1 '-w640 -h480' 0 160 'c:\missing\')
expect_file "$dir/part2.bat" < <(chess_part 2 '-w640 -h480' 160 320 'c:\missing\')
expect_file "$dir/part3.bat" < <(chess_part 3 '-w640 -h480' 320 480 'c:\missing\'; dos_lines 'CD c:\missing' 'call c:\missing\glue.bat')

# The current directory was removed (by another user of the share, say) before the run.
dir="$scratch/removed"
mkdir -p "$dir"
status=0
(cd "$dir" && rmdir "$dir" && printf '320\n200\n2\n' | "$BANDJOBS" chess >"$scratch/screen.txt") || status=$?
expect_failure_after "removed current directory" 'part1.bat' "Path not found"

# A drive that is not mapped.
dir="$scratch/no-drive"
mkdir -p "$dir"
GLUE='q:\glue' bandjobs_in "$dir" '320\n200\n2\n' chess
expect_failure_after "drive not mapped" 'q:\glue\glue.bat' "Device unavailable"

# A forbidden character in the glue directory.
dir="$scratch/bad-name"
mkdir -p "$dir/a+b"
GLUE='a+b' bandjobs_in "$dir" '320\n200\n2\n' chess
expect_failure_after "forbidden character" 'a+b\glue.bat' "Bad file name"

# A glue.bat that cannot be opened for writing (root ignores permission bits: immutable).
dir="$scratch/immutable"
mkdir -p "$dir"
printf 'an earlier glue.bat\r\n' >"$dir/glue.bat"
if chattr +i "$dir/glue.bat"; then
  immutable="$dir/glue.bat"
  bandjobs_in "$dir" '320\n200\n2\n' chess
  expect_failure_after "immutable glue.bat" 'glue.bat' "Path/File access error"
  printf 'an earlier glue.bat\r\n' | expect_file "$dir/glue.bat"
  chattr -i "$dir/glue.bat"
  immutable=""
else
  fail "chattr +i is not available here"
fi

# A part batch file planted as a symbolic link is not written through.
dir="$scratch/symlink"
mkdir -p "$dir"
printf 'not for bandjobs\n' >"$scratch/victim"
ln -s "$scratch/victim" "$dir/part2.bat"
bandjobs_in "$dir" '320\n200\n2\n' chess
expect_failure_after "symbolic link" 'part2.bat' "Path/File access error"
echo 'not for bandjobs' | expect_file "$scratch/victim"
expect_file "$dir/part1.bat" < <(chess_part 1 '-w320 -h200' 0 100)

# A full disk: a small part batch file reaches the disk only when it is closed, after the
# next "Writing " line; a render line longer than the buffer fails while it is written.
dir="$scratch/full"
mkdir -p "$dir"
if mount -t tmpfs -o size=64k tmpfs "$dir"; then
  mounted="$dir"
  head -c 1M /dev/zero >"$dir/filler" 2>/dev/null || true
  bandjobs_in "$dir" '320\n200\n2\n' chess
  expect_failure_after "full disk, short file" 'part2.bat' "Disk full"
  # part1.bat, whose closing failed, is not left cut short for a computer to run.
  [ ! -e "$dir/part1.bat" ] || fail "full disk: the part1.bat that could not be written stayed"
  rm -f "$dir"/part*.bat
  bandjobs_in "$dir" '320\n200\n2\n' chess "POVRAY $(printf '+x%.0s' {1..300})"
  expect_failure_after "full disk, long line" 'part1.bat' "Disk full"
  [ ! -e "$dir/part1.bat" ] || fail "full disk, long line: a part1.bat cut short stayed"
  umount "$dir"
  mounted=""
else
  fail "cannot mount a small tmpfs"
fi

finish_tests "batch files: all cases as expected"
