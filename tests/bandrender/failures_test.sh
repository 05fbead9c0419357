#!/usr/bin/env bash
# ctest-labels: slow;povray
# bandrender run as a user runs it, with the real POV-Ray 3.7: the single top row, the renderer's
# output reaching the user, an empty band without a renderer, and every kind of failure: no
# band image (an older one is removed), no hidden file left, the exit status the failure gives.
set -euo pipefail

: "${BANDRENDER:?}" "${SOURCE_DIR:?}"
source "$(dirname "$0")/../support/test_lib.sh"
work=$scratch
cd "$work"
cp "$SOURCE_DIR/samples/chess.pov" .
printf 'sphere { 0, 1 pigment { color rgb 1 }\n' >broken.pov

usage='Usage: bandrender RENDERER [SWITCHES...] -w<width> -h<height> -i<scene> -o<band image> -s<start row> -e<end row>'

# expect NAME STATUS FIRST_ERROR_LINE -- bandrender arguments...: the status and the first line
# on standard error, and nothing hidden left in the directory.
expect() {
  local name=$1 status=$2 message=$3
  shift 4
  local got=0
  "$BANDRENDER" "$@" >"$name.out" 2>"$name.err" || got=$?
  [ "$got" -eq "$status" ] || fail "$name: status $got, not $status ($(tail -1 "$name.err"))"
  if [ -n "$message" ] && ! grep -q -x -F -- "$message" "$name.err"; then
    fail "$name: no line '$message' on standard error: $(tail -2 "$name.err")"
  fi
  local hidden
  hidden="$(find . -name '.*' ! -name .)"
  [ -z "$hidden" ] || fail "$name: left $hidden"
}

# The top row alone: POV-Ray would read +ER1 as the whole picture.
povray -d +ft +w40 +h30 +Ichess.pov +Ofull.tga >/dev/null 2>&1
expect top 0 "" -- povray -w40 -h30 -ichess.pov -otop.tga -s0 -e1
[ "$(stat -c %s top.tga)" -eq $((18 + 40 * 3)) ] || fail "top: not one row"
cmp -s <(tail -c +19 top.tga) <(tail -c +19 full.tga | head -c $((40 * 3))) ||
  fail "top: the row differs from the full render's"
# What the renderer prints reaches the user.
grep -q 'Persistence of Vision' top.err || fail "top: the renderer's own output was not passed on"

# A directory with a blank in its name: POV-Ray would cut its switches there.
mkdir "a job"
cp chess.pov "a job/"
expect blank 0 "" -- povray -w40 -h30 "-i$work/a job/chess.pov" "-o$work/a job/band.tga" -s0 -e1
cmp -s "a job/band.tga" top.tga || fail "blank: the band differs from the one rendered without a blank"

# An empty band: the header alone, and no renderer is needed for it.
expect empty 0 "" -- no-such-renderer -w24 -h5 -ichess.pov -oempty.tga -s5 -e5
cmp -s empty.tga <(printf '\0\0\2\0\0\0\0\0\0\0\5\0\30\0\5\0\30\40') || fail "empty: wrong header"

# Failures: the older band image goes, so that bandcat reports the band as missing.
older() { printf 'an older band image' >"$1"; }
gone() { [ ! -e "$2" ] || fail "$1: $2 is still there"; }

older parse.tga
expect parse 1 "bandrender: the renderer povray ended with status 1; no band image" -- \
  povray -w40 -h30 -ibroken.pov -oparse.tga -s0 -e15
gone parse parse.tga

older missing.tga
expect missing 1 "bandrender: could not start the renderer no-such-renderer: no such program" -- \
  no-such-renderer -w40 -h30 -ichess.pov -omissing.tga -s0 -e15
gone missing missing.tga

older notrun.tga
expect notrun 1 "bandrender: could not start the renderer ./chess.pov: not a program that may be run" -- \
  ./chess.pov -w40 -h30 -ichess.pov -onotrun.tga -s0 -e15
gone notrun notrun.tga

# The user's +UA makes POV-Ray write 32 bits per pixel, which bandcat cannot glue.
older alpha.tga
expect alpha 1 "bandrender: the picture of the renderer povray has 32 bits per pixel, not 24; no band image" -- \
  povray +ua -w40 -h30 -ichess.pov -oalpha.tga -s0 -e15
gone alpha alpha.tga

# A renderer that ends by a signal.
cat >killed.sh <<'SCRIPT'
#!/bin/sh
kill -KILL $$
SCRIPT
chmod +x killed.sh
older killed.tga
expect killed 1 "bandrender: the renderer ./killed.sh was ended by signal 9; no band image" -- \
  ./killed.sh -w40 -h30 -ichess.pov -okilled.tga -s0 -e15
gone killed killed.tga

# A renderer that reports success and leaves nothing.
older nothing.tga
expect nothing 1 "bandrender: the renderer true left no picture; no band image" -- \
  true -w40 -h30 -ichess.pov -onothing.tga -s0 -e15
gone nothing nothing.tga

# A band name that cannot take a band image is refused before anything renders, saying what
# it is; it stays as it was.
mkdir folder.tga
mkfifo fifo.tga
for refused in "folder.tga:a directory" "fifo.tga:a FIFO" \
  "/dev/null:a special file, not a plain file"; do
  name=${refused%%:*}
  case_name=not-a-file-${name##*/}
  expect "$case_name" 1 "bandrender: the band image $name is ${refused#*:}; nothing rendered" -- \
    povray -w40 -h30 -ichess.pov "-o$name" -s0 -e15
  if grep -q 'Persistence of Vision' "$case_name.err"; then fail "$name: the renderer ran"; fi
done
[ -d folder.tga ] && [ -p fifo.tga ] || fail "not a file: the directory or the FIFO was touched"

# An older band image that cannot be removed (immutable) after a failed render is said to be
# still there, since the glue would take it for this band.
older immutable.tga
if chattr +i immutable.tga 2>/dev/null; then
  at_exit 'chattr -i "$scratch/immutable.tga"'
  expect immutable 1 \
    "bandrender: the older band image immutable.tga is still there: access denied" -- povray -w40 -h30 -ibroken.pov -oimmutable.tga -s0 -e15
  chattr -i immutable.tga
else
  echo "immutable: skipped, chattr +i does not work here"
fi

# A renderer's argument beyond the system's limit for one argument (128 KiB): a scene name with
# a blank is quoted for POV-Ray, two bytes more than bandrender itself was given.
long_scene="a $(head -c 131066 /dev/zero | tr '\0' x)"
expect toolong 1 "bandrender: could not start the renderer povray: argument list too long" -- \
  povray -w40 -h30 "-i$long_scene" -otoolong.tga -s0 -e15

# Bad arguments: the usage, status 2, nothing started and the older band image kept.
older kept.tga
expect usage 2 "bandrender: the end row is below the start row" -- \
  ./killed.sh -w40 -h30 -ichess.pov -okept.tga -s20 -e15
grep -q -x -F -- "$usage" usage.err || fail "usage: no usage line"
[ "$(cat kept.tga)" = 'an older band image' ] || fail "usage: the older band image was touched"
expect norows 2 "bandrender: no start row (-s)" -- povray -w40 -h30 -ichess.pov -okept.tga -e15
expect nothing-at-all 2 "bandrender: no renderer named" --
grep -q -x -F -- "$usage" nothing-at-all.err || fail "nothing at all: no usage line"

# Started without its standard streams: no file it opens takes their place, so the band image
# is the band alone, and a failure still fails.
status=0
"$BANDRENDER" povray -w40 -h30 -ichess.pov -oclosed.tga -s0 -e15 <&- >&- 2>&- || status=$?
[ "$status" -eq 0 ] || fail "closed streams: status $status"
cmp -s <(tail -c +19 closed.tga) <(tail -c +19 full.tga | head -c $((40 * 3 * 15))) &&
  [ "$(stat -c %s closed.tga)" -eq $((18 + 40 * 3 * 15)) ] || fail "closed streams: not the band"
older closed.tga
status=0
"$BANDRENDER" povray -w40 -h30 -ibroken.pov -oclosed.tga -s0 -e15 <&- >&- 2>&- || status=$?
[ "$status" -eq 1 ] || fail "closed streams, parse error: status $status"
gone "closed streams, parse error" closed.tga
status=0
"$BANDRENDER" --version >&- 2>/dev/null || status=$?
[ "$status" -eq 1 ] || fail "--version without standard output: status $status"

# --help and --version: standard output, status 0, no file written where it runs.
mkdir quiet
for alone in --help --version; do
  status=0
  (cd quiet && "$BANDRENDER" "$alone" >"../$alone.out" 2>"../$alone.err") || status=$?
  [ "$status" -eq 0 ] || fail "$alone: status $status"
  [ ! -s "$alone.err" ] || fail "$alone: text on standard error"
done
[ -z "$(ls -A quiet)" ] || fail "--help, --version: wrote $(ls -A quiet)"
version="$(sed -n 's/^project(Bandfarm VERSION \([0-9.]*\).*/\1/p' "$SOURCE_DIR/CMakeLists.txt")"
[ "$(cat -- --version.out)" = "bandrender $version" ] || fail "--version: $(cat -- --version.out)"
[ "$(head -1 -- --help.out)" = "$usage" ] || fail "--help: $(head -1 -- --help.out)"

finish_tests "bandrender failures: as expected"
