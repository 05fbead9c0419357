#!/usr/bin/env bash
# bandrun glue as a user meets it, with the built programs in a temporary job directory: the
# wait for flags whose case differs, without a busy loop, the timeout naming the missing part,
# bandcat from the PATH when it is not beside bandrun, the hook, refused lines and files, bad
# arguments.
set -euo pipefail
: "${BANDRUN:?}" "${BANDJOBS:?}" "${BANDCAT:?}" "${SOURCE_DIR:?}"

source "$(dirname "$0")/../support/test_lib.sh"
work=$scratch
make_band() { /usr/bin/python3 "$SOURCE_DIR/tests/bandcat/make_band.py" "$@"; }

# A 3-part job of 8 x 6 with its band images, bandjobs's own batch files, no flags yet.
new_job() {
  rm -rf "$work/job" && mkdir "$work/job" && cd "$work/job"
  printf '8\n6\n3\n' | env -u GLUE -u SCENE "$BANDJOBS" chess > /dev/null
  make_band part1.tga 8 6 0 2
  make_band part2.tga 8 6 2 2
  make_band part3.tga 8 6 4 2
}

# run NAME ARGUMENTS...: bandrun here; leaves status, out.txt, err.txt
run() {
  local name=$1
  shift
  status=0
  timeout 30 "$BANDRUN" "$@" > "$work/out.txt" 2> "$work/err.txt" < /dev/null || status=$?
}

# --- The timeout names the part whose flag is missing, after about that time.
new_job
echo 'Done. ' > TGA1DONE.FLG
echo 'Done. ' > tga3done.flg
start=$(date +%s%N)
run timeout glue --timeout 1
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
[ "$status" = 1 ] || fail "timeout: status $status"
grep -qx 'bandrun: after 1 s still no flag file from part 2 (tga2done.flg)' "$work/err.txt" ||
  fail "timeout: message: $(cat "$work/err.txt")"
grep -qx 'bandrun: waiting for part 2 to finish' "$work/out.txt" ||
  fail "timeout: no waiting line: $(cat "$work/out.txt")"
[ "$elapsed_ms" -ge 1000 ] && [ "$elapsed_ms" -lt 3000 ] || fail "timeout: took $elapsed_ms ms"
[ ! -e chess.TGA ] || fail "timeout: a picture without part 2"
[ -e TGA1DONE.FLG ] || fail "timeout: removed a flag"

# --- No busy loop: two seconds of waiting cost next to no processor time.
/usr/bin/time -f '%U %S' -o "$work/cpu.txt" "$BANDRUN" glue --timeout 2 > /dev/null 2>&1 || true
cpu_ms=$(awk '{ printf "%d", ($1 + $2) * 1000 }' "$work/cpu.txt")
[ "$cpu_ms" -le 100 ] || fail "busy loop: $cpu_ms ms of processor time in a 2 s wait"

# --- A flag that comes while the glue waits, bandcat from the PATH, the hook, the removal.
new_job
echo 'Done. ' > TGA1DONE.FLG
echo 'Done. ' > TGA3DONE.FLG
printf '#!/bin/sh\necho "$@" > processed.txt\n' > process.sh
chmod +x process.sh
mkdir "$work/bin" && cp "$BANDRUN" "$work/bin/bandrun"  # alone: no bandcat beside it
(sleep 0.6 && echo 'Done. ' > TGA2DONE.FLG) &
status=0
PATH="$(dirname "$BANDCAT"):$PATH" timeout 20 "$work/bin/bandrun" glue > "$work/out.txt" \
  2> "$work/err.txt" || status=$?
wait
[ "$status" = 0 ] || fail "late flag: status $status: $(cat "$work/err.txt")"
[ "$(grep -c 'waiting for' "$work/out.txt")" = 1 ] ||
  fail "late flag: the waiting line not once: $(cat "$work/out.txt")"
grep -q 'Creating Output file = chess.TGA' "$work/out.txt" || fail "late flag: bandcat did not run"
[ -s chess.TGA ] || fail "late flag: no picture"
[ "$(cat processed.txt 2> /dev/null)" = chess ] || fail "late flag: the hook was not called"
[ -z "$(find . -maxdepth 1 -iname 'tga?done.flg')" ] || fail "late flag: flags left behind"
[ -e part1.tga ] && [ -e glue.bat ] || fail "late flag: removed more than the flags"

# --- bandcat fails (a band image missing): its status, the flags stay for a second try.
new_job
rm part2.tga
for n in 1 2 3; do echo 'Done. ' > "TGA${n}DONE.FLG"; done
PATH="$(dirname "$BANDCAT"):$PATH" run missing-band glue
[ "$status" = 1 ] || fail "missing band: status $status"
grep -q 'bandcat ended with status 1' "$work/err.txt" || fail "missing band: $(cat "$work/err.txt")"
grep -q "part2.tga" "$work/out.txt" || fail "missing band: bandcat did not name part2.tga"
[ "$(find . -maxdepth 1 -iname 'tga?done.flg' | wc -l)" = 3 ] || fail "missing band: flags gone"

# --- A line that bandjobs never writes stops the glue before it waits.
new_job
sed -i 's/^beep\r$/pause\r/' glue.bat
run refused glue
[ "$status" = 1 ] || fail "refused: status $status"
grep -qx 'bandrun: glue.bat, line 10: not a line of a glue batch file: pause' "$work/err.txt" ||
  fail "refused: $(cat "$work/err.txt")"
[ ! -s "$work/out.txt" ] || fail "refused: it went on: $(cat "$work/out.txt")"

# --- A file that is no batch file: a 2 GB glue.bat (sparse, so the test writes nothing) is
# refused unread in one line; a refused line of a megabyte's part is shown cut short.
new_job
truncate -s 2G glue.bat
run huge glue
[ "$status" = 1 ] || fail "huge: status $status"
[ "$(wc -l < "$work/err.txt")" = 1 ] &&
  grep -qx 'bandrun: cannot read glue.bat: it holds more than 1 MiB, which no batch file needs' \
    "$work/err.txt" || fail "huge: $(head -c 300 "$work/err.txt")"
new_job
{ printf 'goto '; head -c 900000 /dev/zero | tr '\0' x; printf '\r\n'; cat glue.bat; } > long.bat
mv long.bat glue.bat
run long-line glue
[ "$status" = 1 ] || fail "long line: status $status"
[ "$(wc -c < "$work/err.txt")" -lt 300 ] &&
  grep -q '^bandrun: glue.bat, line 1: .*xxx\.\.\. (900005 characters)$' "$work/err.txt" ||
  fail "long line: $(wc -c < "$work/err.txt") bytes said: $(head -c 300 "$work/err.txt")"

# --- Bad arguments: status 2, nothing done; no arguments at all give the usage on standard
# error, anything else one line that names the word not understood and points to --help.
run usage
[ "$status" = 2 ] || fail "usage: status $status"
grep -q '^Usage: bandrun part N' "$work/err.txt" || fail "usage: no usage"
while IFS='|' read -r arguments named; do
  # shellcheck disable=SC2086
  run usage $arguments
  [ "$status" = 2 ] || fail "usage '$arguments': status $status"
  [ "$(wc -l < "$work/err.txt")" = 1 ] && grep -qx "bandrun: .*$named.* (see bandrun --help)" \
    "$work/err.txt" || fail "usage '$arguments': does not name '$named': $(cat "$work/err.txt")"
done << 'CASES'
slurm --wat|unknown option --wat
part|part takes a whole number
part 0|not 0
glue --timeout x|not x
local -j|-j takes
slurm --partition=x|unknown option --partition=x
run|unknown command run
part 1 extra|unexpected argument extra
CASES

finish_tests
