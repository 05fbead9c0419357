#!/usr/bin/env bash
# ctest-labels: slow;wine
# bandcat.exe under Wine as a user meets it. The worked example to the byte: the picture, and
# the console text with each line ended by CR LF, as a DOS C library writes "\n". Then the Linux
# build's glue tests as they stand (the worked example, the failure table, the band layouts),
# through a caller that passes bandcat.exe's text on with LF line ends only when every line end
# was CR LF. Then what only Windows refuses: an older picture that is read-only.
set -euo pipefail

: "${BANDCAT:?}" "${WINE_RUN:?}" "${SOURCE_DIR:?}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
make_band() { /usr/bin/python3 "$SOURCE_DIR/tests/bandcat/make_band.py" "$@"; }
progress() { local r; for ((r = $1; r <= $2; r++)); do printf '\b\b\b%3d' "$r"; done; }

# The worked example: two bands of a 320 x 240 job glued as glue.bat calls bandcat.exe.
cd "$scratch"
make_band part1.tga 320 240 0 120
make_band part2.tga 320 240 120 120 xorigin=5
{ printf '\r\n\r\nTARGA-24 Image File Concatenation Utility\r\nBandfarm band glue, 2026\r\n\r\n'
  printf 'Creating Output file = chess.TGA\r\n\r\n'
  printf 'Image  X  resolution = 320\r\nImage  Y  resolution = 240\r\n\r\n'
  printf 'Glueing File:  part1.tga\tto line:   0'; progress 0 120; printf '\r\n'
  printf 'Glueing File:  part2.tga\tto line:   120'; progress 120 239; printf '\r\n'
} >expected_console.txt
{ head -c 10 part1.tga; printf '\0\0'; dd if=part1.tga bs=1 skip=12 count=6 status=none
  tail -c +19 part1.tga; tail -c +19 part2.tga; } >expected.tga
status=0
"$WINE_RUN" "$BANDCAT" chess part1.tga part2.tga >console.txt 2>errors.txt || status=$?
[ "$status" = 0 ] || fail "worked example: exit status $status"
cmp -s expected_console.txt console.txt ||
  fail "worked example: console text differs: $(cmp expected_console.txt console.txt || true)"
[ ! -s errors.txt ] || fail "worked example: wrote to standard error: $(cat errors.txt)"
cmp -s expected.tga chess.TGA || fail "worked example: chess.TGA differs"
left=$(ls -A | grep '^\.' || true)
[ -z "$left" ] || fail "worked example: left $left"

# The Linux build's glue tests, bandcat.exe in bandcat's place.
for test in worked_example failures band_layout; do
  if ! BANDCAT_EXE="$BANDCAT" BANDCAT="$SOURCE_DIR/tests/support/bandcat_under_wine.py" \
    bash "$SOURCE_DIR/tests/bandcat/${test}_test.sh" >"$scratch/$test.log" 2>&1; then
    fail "$test: $(grep FAIL "$scratch/$test.log" | head -5)"
  fi
done

# An older picture that is read-only is not replaced (Wine reads the missing write permission
# as the read-only attribute, which root's own rights do not override there).
mkdir "$scratch/readonly" && cd "$scratch/readonly"
make_band part1.tga 5 8 0 8
printf 'older picture' >chess.TGA
chmod a-w chess.TGA
status=0
"$WINE_RUN" "$BANDCAT" chess part1.tga >console.txt 2>&1 || status=$?
[ "$status" = 1 ] || fail "read-only older picture: exit status $status, expected 1"
grep -q "^ERROR - Couldn't create file chess.TGA"$'\r$' console.txt ||
  fail "read-only older picture: $(tail -1 console.txt | cat -A)"
[ "$(cat chess.TGA)" = 'older picture' ] || fail "read-only older picture: it was replaced"
left=$(ls -A | grep '^\.' || true)
[ -z "$left" ] || fail "read-only older picture: left $left"

# Names beyond ASCII: taken from the UTF-16 command line as code page 437 bytes, as DOS had
# them, shown so on the console (a-umlaut is 0x84), and found under their own names.
mkdir "$scratch/umlaut" && cd "$scratch/umlaut"
make_band 'bänd.tga' 5 8 0 8
status=0
"$WINE_RUN" "$BANDCAT" 'bild' 'bänd' >console.txt 2>&1 || status=$?
[ "$status" = 0 ] || fail "umlaut: exit status $status"
grep -q $'^Glueing File:  b\x84nd.TGA\t' console.txt ||
  fail "umlaut: $(grep Glueing console.txt | cat -A)"
[ -f bild.TGA ] || fail "umlaut: no bild.TGA"

[ "$failures" = 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
echo "all passed"
