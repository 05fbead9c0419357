#!/usr/bin/env bash
# ctest-labels: slow;wine
# bandjobs.exe under Wine with redirected answers, side by side with the Linux build: for the
# same settings the batch files, the screen text and the exit status are the same bytes (the
# C library's text mode would double a CR). Failures give the same report, with the address as
# the offset from the image base that addr2line finds in bandjobs's own sources.
set -euo pipefail

: "${BANDJOBS:?}" "${WINE_RUN:?}" "${LINUX_BANDJOBS:?}"
scratch="$(mktemp -d)"
mounted=""
immutable=""
cleanup() {
  [ -z "$immutable" ] || chattr -i "$immutable" || true
  [ -z "$mounted" ] || umount "$mounted" || true
  rm -rf "$scratch"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

unset GLUE SCENE
# Wine's drive Z: is the root of the Unix file system; for the Linux build it is named so.
export DOS_DRIVE_Z=/

# Runs one build in $scratch/<case>/<build>: answers on standard input, the screen text in
# screen.txt beside the run's directory, the status in status.
run_build() {  # case, build (windows|linux), answers, arguments...
  local dir="$scratch/$1/$2" answers=$3 code=0
  shift 3
  mkdir -p "$dir/run"
  [ -z "${prepare:-}" ] || (cd "$dir/run" && eval "$prepare")
  # A directory outside the run's own, named the same for both builds: its files are moved in.
  local shared="$scratch/shared"
  mkdir -p "$shared"
  if [ "$(basename "$dir")" = windows ]; then
    (cd "$dir/run" && printf "$answers" | "$WINE_RUN" "$BANDJOBS" "$@" >"$dir/screen.txt") || code=$?
  else
    (cd "$dir/run" && printf "$answers" | "$LINUX_BANDJOBS" "$@" >"$dir/screen.txt") || code=$?
  fi
  echo "$code" >"$dir/status"
  if [ -n "$(ls -A "$shared")" ]; then
    mkdir -p "$dir/run/shared"
    mv "$shared"/* "$dir/run/shared/"
  fi
}

# The address is where the failing call lies in each program: the rest of the text must match.
without_address() { sed 's/at address [0-9A-F]\{4\}:[0-9A-F]\{4\}/at address ....:..../' "$1"; }

same_run() {  # case, answers, arguments...
  local case=$1
  shift
  run_build "$case" windows "$@"
  run_build "$case" linux "$@"
  local windows="$scratch/$case/windows" linux="$scratch/$case/linux"
  cmp -s "$windows/status" "$linux/status" ||
    fail "$case: status $(cat "$windows/status") on Windows, $(cat "$linux/status") on Linux"
  cmp -s <(without_address "$windows/screen.txt") <(without_address "$linux/screen.txt") ||
    fail "$case: screen text"$'\n'"$(diff <(cat -A "$windows/screen.txt") <(cat -A "$linux/screen.txt"))"
  local files
  files=$(cd "$linux/run" && find . -type f | sort)
  [ "$(cd "$windows/run" && find . -type f | sort)" = "$files" ] ||
    fail "$case: files $(cd "$windows/run" && find . -type f | sort | tr '\n' ' ') on Windows, $(echo $files) on Linux"
  local file
  for file in $files; do
    cmp -s "$windows/run/$file" "$linux/run/$file" ||
      fail "$case: $file"$'\n'"$(diff <(cat -A "$windows/run/$file") <(cat -A "$linux/run/$file"))"
  done
  [ -n "$files" ] || [ "${expect_no_files:-}" = yes ] || fail "$case: no file written"
}

expect_status() {  # case, status
  [ "$(cat "$scratch/$1/windows/status")" = "$2" ] || fail "$1: status $(cat "$scratch/$1/windows/status"), not $2"
}

# --- the same settings, the same bytes ---------------------------------------------------------

prepare='mkdir -p glue'
GLUE='glue' SCENE='d:\pov' same_run three-parts '640\n480\n3\n' chess
expect_status three-parts 0
same_run defaults '\n\n\n' chess
same_run crlf-answers '1024\r\n\r\n12\r\n4\r\n' chess
same_run one-part '320\n200\n1\n' CHESS 'POVRAY +A0.3' '+D1'
# Arguments with blanks and quotes come back from the command line as the C runtime splits it.
same_run quoted-arguments '320\n200\n1\n' chess '"povray a"' 'x"y' 'b  c'
same_run more-parts-than-rows '320\n5\n9\n' chess
same_run dotted-scene '320\n200\n2\n' '..\Scenes\Chess.pov'
same_run edited-answers 'abc\n6\b640\n\x1b480\n2\x08\x083\n' chess
expect_no_files=yes same_run no-parts '320\n200\n-1\n' chess
GLUE="z:${scratch//\//\\}\\shared" same_run drive-z '320\n200\n2\n' chess
expect_no_files=yes same_run usage '' 
prepare=''

# --- failures: the same report and the same files ------------------------------------------

GLUE='missing' same_run missing-glue-directory '640\n480\n3\n' chess
expect_status missing-glue-directory 1
grep -q $'^Path not found in module BANDJOBS at address [0-9A-F]\\{4\\}:[0-9A-F]\\{4\\}\r$' \
  "$scratch/missing-glue-directory/windows/screen.txt" || fail "missing glue directory: no report"
GLUE='q:\glue' same_run drive-not-mapped '320\n200\n2\n' chess
grep -q '^Device unavailable in module' "$scratch/drive-not-mapped/windows/screen.txt" ||
  fail "drive not mapped: not Device unavailable"
GLUE='a+b' prepare='mkdir a+b' same_run bad-name '320\n200\n2\n' chess
grep -q '^Bad file name in module' "$scratch/bad-name/windows/screen.txt" || fail "bad name: not Bad file name"
prepare='mkdir part2.bat' same_run directory-as-batch-file '320\n200\n2\n' chess
grep -q '^Path/File access error in module' "$scratch/directory-as-batch-file/windows/screen.txt" ||
  fail "a directory as part2.bat: not Path/File access error"
expect_no_files=yes same_run input-ends '320\n' chess
grep -q '^Input past end of file in module' "$scratch/input-ends/windows/screen.txt" ||
  fail "input ends: not Input past end of file"

# A closed standard output or input: the run ends as a failure, as on Linux, with no file written.
for build in windows linux; do
  mkdir -p "$scratch/closed/$build"
  program=$LINUX_BANDJOBS
  [ $build = linux ] || program="$WINE_RUN $BANDJOBS"
  code=0
  (cd "$scratch/closed/$build" && printf '320\n200\n1\n' | $program chess >&-) || code=$?
  echo "$code" >"$scratch/closed/$build/output-status"
  code=0
  (cd "$scratch/closed/$build" && $program chess <&- >screen.txt) || code=$?
  echo "$code" >"$scratch/closed/$build/input-status"
done
for which in output input; do
  [ "$(cat "$scratch/closed/windows/$which-status")" = 1 ] && [ "$(cat "$scratch/closed/linux/$which-status")" = 1 ] ||
    fail "closed standard $which: status $(cat "$scratch/closed/windows/$which-status") on Windows, $(cat "$scratch/closed/linux/$which-status") on Linux"
done
cmp -s <(without_address "$scratch/closed/windows/screen.txt") <(without_address "$scratch/closed/linux/screen.txt") ||
  fail "closed standard input: screen text"$'\n'"$(tail -c 100 "$scratch/closed/windows/screen.txt" | cat -A)"
grep -q '^Input past end of file in module' "$scratch/closed/windows/screen.txt" ||
  fail "closed standard input: not Input past end of file"
[ -z "$(find "$scratch/closed" -name '*.bat')" ] || fail "closed standard streams: batch files written"

# Wine opens through Unix: an immutable glue.bat refuses the open as Windows refuses a read-only one.
for build in windows linux; do
  mkdir -p "$scratch/immutable/$build/run"
  printf 'an earlier glue.bat\r\n' >"$scratch/immutable/$build/run/glue.bat"
  chattr +i "$scratch/immutable/$build/run/glue.bat" || fail "chattr +i is not available here"
done
immutable="$scratch/immutable/windows/run/glue.bat $scratch/immutable/linux/run/glue.bat"
run_build immutable windows '320\n200\n2\n' chess
run_build immutable linux '320\n200\n2\n' chess
chattr -i $immutable
immutable=""
cmp -s <(without_address "$scratch/immutable/windows/screen.txt") <(without_address "$scratch/immutable/linux/screen.txt") ||
  fail "immutable glue.bat: screen text differs"
grep -q '^Path/File access error in module' "$scratch/immutable/windows/screen.txt" ||
  fail "immutable glue.bat: not Path/File access error"
printf 'an earlier glue.bat\r\n' | cmp -s - "$scratch/immutable/windows/run/glue.bat" ||
  fail "immutable glue.bat: changed"

# A full disk ends the run with "Disk full" and leaves no batch file cut short.
mkdir -p "$scratch/full"
if mount -t tmpfs -o size=64k tmpfs "$scratch/full"; then
  mounted="$scratch/full"
  for build in windows linux; do
    mkdir -p "$scratch/full/$build/run"
  done
  head -c 1M /dev/zero >"$scratch/full/filler" 2>/dev/null || true
  for build in windows linux; do
    mkdir -p "$scratch/disk-full/$build"
    ln -s "$scratch/full/$build/run" "$scratch/disk-full/$build/run"
  done
  run_build disk-full windows '320\n200\n2\n' chess "POVRAY $(printf '+x%.0s' {1..300})"
  run_build disk-full linux '320\n200\n2\n' chess "POVRAY $(printf '+x%.0s' {1..300})"
  cmp -s <(without_address "$scratch/disk-full/windows/screen.txt") <(without_address "$scratch/disk-full/linux/screen.txt") ||
    fail "full disk: screen text"$'\n'"$(cat -A "$scratch/disk-full/windows/screen.txt" | tail -3)"
  grep -q '^Disk full in module' "$scratch/disk-full/windows/screen.txt" || fail "full disk: not Disk full"
  [ ! -e "$scratch/full/windows/run/part1.bat" ] || fail "full disk: a part1.bat cut short stayed"
  umount "$scratch/full"
  mounted=""
else
  fail "cannot mount a small tmpfs"
fi

# --- Windows' own ----------------------------------------------------------------------------

# The arguments come from the UTF-16 command line as code page 437: é is 0x82.
LC_ALL=C.UTF-8 run_build code-page windows '320\n200\n1\n' 'café'
grep -q $'^POVRAY -p -a -v +d -w320 -h200 -icaf\x82.pov -opart1.tga -s0 -e200\r$' \
  "$scratch/code-page/windows/run/part1.bat" ||
  fail "code page 437 argument: $(cat -A "$scratch/code-page/windows/run/part1.bat")"
LC_ALL=C.UTF-8 GLUE='glüe' prepare=$'mkdir gl\xc3\xbce' run_build code-page-glue windows '320\n200\n1\n' chess
grep -q $'^Writing gl\x81e\\\\glue.bat\r$' "$scratch/code-page-glue/windows/screen.txt" ||
  fail "code page 437 GLUE: $(tail -2 "$scratch/code-page-glue/windows/screen.txt" | cat -A)"
grep -q $'^CD gl\x81e$' <(tr -d '\r' <"$scratch/code-page-glue/windows/run/part1.bat") ||
  fail "code page 437 GLUE: part1.bat $(cat -A "$scratch/code-page-glue/windows/run/part1.bat")"
[ -f "$scratch/code-page-glue/windows/run/glüe/glue.bat" ] || fail "code page 437 GLUE: glue.bat not in glüe"

# The report's address is the offset from the image base: image base plus offset is a line of
# bandjobs's sources for addr2line.
report=$(grep -a -o 'at address [0-9A-F]\{4\}:[0-9A-F]\{4\}' "$scratch/missing-glue-directory/windows/screen.txt" || true)
offset=$(echo "$report" | sed 's/at address \(....\):\(....\)/0x\1\2/')
base=$(x86_64-w64-mingw32-objdump -p "$BANDJOBS" | awk '$1 == "ImageBase" { print "0x" $2 }')
if [ -z "$offset" ] || [ -z "$base" ]; then
  fail "no address ($report) or no image base ($base)"
else
  line=$(x86_64-w64-mingw32-addr2line -e "$BANDJOBS" "$(printf '0x%x' $((base + offset)))")
  [[ "$line" == */bandjobs/*.cc:[0-9]* ]] || fail "address $report: addr2line gives $line"
fi

[ "$failures" -eq 0 ] || exit 1
echo "bandjobs.exe: the Linux build's bytes in every case"
